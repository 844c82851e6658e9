#pragma once
// Light: the scene's one directional light and its ambient term. The light shines along its node's forward (+z);
// the first enabled Light is the one used. With none, the defaults below light the scene: a sun from the upper left
// in front and a high ambient term, so shadowed faces stay readable.

#include "host/core/component.h"
#include "host/core/math.h"
#include "host/render/registry.h"

namespace host::render {

class Light : public Component {
 public:
  /// A new light's colour and ambient term, and what lights a scene without a Light.
  static constexpr Color kDefaultColor{0.55f, 0.54f, 0.52f, 1};
  static constexpr Color kDefaultAmbient{0.60f, 0.62f, 0.68f, 1};
  /// The direction the default sun's light travels (down, to the right, away from a camera looking along +z).
  static Vec3 defaultDirection() { return glm::normalize(Vec3(0.3f, -0.8f, 0.5f)); }

  const Color& color() const { return m_color; }
  void setColor(const Color& c) { m_color = c; }
  float intensity() const { return m_intensity; }
  void setIntensity(float i) { m_intensity = i; }
  /// Light that reaches every face whatever its direction.
  const Color& ambientColor() const { return m_ambient; }
  void setAmbientColor(const Color& c) { m_ambient = c; }
  /// World direction the light travels in (its node's forward).
  Vec3 direction() const;

  /// The light in use, or nullptr.
  static Light* main() { return list().items().empty() ? nullptr : list().items().front(); }

  void onEnable() override { list().add(this); }
  void onDisable() override { list().remove(this); }

 private:
  static EnabledList<Light>& list();
  Color m_color = kDefaultColor;
  float m_intensity = 1;
  Color m_ambient = kDefaultAmbient;
};

}  // namespace host::render
