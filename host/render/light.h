#pragma once
// Light: the scene's one directional light and its ambient term. The light shines along its node's forward (+z);
// the first enabled Light is the one used. With none, a default sun from the upper left and a soft ambient light
// the scene (see look.h).

#include "host/core/component.h"
#include "host/render/look.h"
#include "host/render/registry.h"

namespace host::render {

class Light : public Component {
 public:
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
  Color m_color = look::kSunColor;
  float m_intensity = 1;
  Color m_ambient = look::kAmbient;
};

}  // namespace host::render
