#pragma once
// Graphics: UI components that draw. Image (colour, texture, rounded and circle shapes, fill) and Text (text.h).
//
// Drawing walks each canvas depth first: a node's graphic before its children, children in sibling order, so
// children draw over their parent and later siblings over earlier ones. A graphic with raycastTarget set also
// takes the pointer: it is what the event system hits, and it stops the pointer from reaching what lies under it.

#include <optional>

#include "host/core/component.h"
#include "host/render/ui_batch.h"
#include "host/ui/kinds.h"
#include "host/ui/rect.h"

namespace host::ui {

class UiSystem;

/// Where and how one graphic draws this frame.
struct DrawContext {
  render::UiBatch* batch = nullptr;
  UiSystem* system = nullptr;
  Frame frame;              // the graphic's rectangle to screen pixels
  Vec2 size{0};             // the rectangle's size in UI units
  float canvasScale = 1;    // screen pixels per UI unit of the canvas (before node scales)
  std::optional<Box> clip;  // screen pixels; nothing outside is drawn
  float rotation = 0;       // degrees counter-clockwise, from the nodes' z rotations
  float alpha = 1;          // multiplies every colour's alpha

  Box screenBox() const;
  /// A quad of the given screen box with this context's clip and rotation.
  render::UiQuad quad(const Box& pixels, Color color) const;
};

class Graphic : public Component {
 public:
  static constexpr uint32_t kKindTag = kKindGraphic;
  Graphic() { addKindTags(kKindTag); }
  Color color() const { return m_color; }
  void setColor(Color c) { m_color = c; }
  /// Takes the pointer (and blocks it from what lies under this graphic).
  bool raycastTarget() const { return m_raycastTarget; }
  void setRaycastTarget(bool on) { m_raycastTarget = on; }
  /// The colour a selectable multiplies in (pressed or disabled tint).
  void setTint(Color tint) { m_tint = tint; }
  Color tint() const { return m_tint; }
  /// The colour drawn: colour × tint.
  Color drawColor() const {
    return {m_color.r * m_tint.r, m_color.g * m_tint.g, m_color.b * m_tint.b, m_color.a * m_tint.a};
  }

  virtual void draw(DrawContext& ctx) = 0;

  void onCreated() override;

 private:
  Color m_color{1, 1, 1, 1};
  Color m_tint{1, 1, 1, 1};
  bool m_raycastTarget = true;
};

/// A texture region an image shows.
struct Sprite {
  render::TextureHandle texture = 0;
  render::UiRect uv{0, 0, 1, 1};
  bool operator==(const Sprite&) const = default;
};

enum class ImageShape { Rectangle, RoundedRectangle, Circle };
enum class FillMethod { None, Horizontal, Vertical, Radial };
/// Where the fill starts: Horizontal uses Left/Right, Vertical Bottom/Top, Radial the edge it starts at
/// (Top: 12 o'clock), turning clockwise.
enum class FillOrigin { Left, Right, Bottom, Top };

class Image : public Graphic {
 public:
  Sprite sprite() const { return m_sprite; }
  void setSprite(Sprite s) { m_sprite = s; }
  ImageShape shape() const { return m_shape; }
  void setShape(ImageShape s) { m_shape = s; }
  /// Corner radius of a rounded rectangle, UI units.
  float cornerRadius() const { return m_cornerRadius; }
  void setCornerRadius(float r) { m_cornerRadius = r; }
  FillMethod fillMethod() const { return m_fillMethod; }
  void setFillMethod(FillMethod m) { m_fillMethod = m; }
  FillOrigin fillOrigin() const { return m_fillOrigin; }
  void setFillOrigin(FillOrigin o) { m_fillOrigin = o; }
  /// 0..1: how much of the image shows (with a fill method).
  float fillAmount() const { return m_fillAmount; }
  void setFillAmount(float a);

  void draw(DrawContext& ctx) override;

 private:
  Sprite m_sprite;
  ImageShape m_shape = ImageShape::Rectangle;
  float m_cornerRadius = 0;
  FillMethod m_fillMethod = FillMethod::None;
  FillOrigin m_fillOrigin = FillOrigin::Left;
  float m_fillAmount = 1;
};

/// A texture shown as it is, without a sprite: the part of it that `uvRect` names (the whole texture by default)
/// stretched over the rectangle, tinted by the colour. For pictures made at run time (a camera's view, a downloaded
/// image).
class RawImage : public Graphic {
 public:
  render::TextureHandle texture() const { return m_texture; }
  void setTexture(render::TextureHandle t) { m_texture = t; }
  /// In 0..1 texture units, (0, 0) the top left of the image as uploaded; a width or height above 1 repeats it only
  /// where the texture repeats.
  render::UiRect uvRect() const { return m_uvRect; }
  void setUvRect(render::UiRect r) { m_uvRect = r; }

  void draw(DrawContext& ctx) override;

 private:
  render::TextureHandle m_texture = 0;
  render::UiRect m_uvRect{0, 0, 1, 1};
};

}  // namespace host::ui
