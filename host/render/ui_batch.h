#pragma once
// The 2D layer the UI draws through: screen-pixel quads drawn after the 3D scene, in submission order, with alpha
// blending, plus the textures they sample (RGBA8 images, A8 glyph atlases).
//
// Coordinates are the screen pixels the game sees (Screen::width() × Screen::height()), origin at the bottom left,
// y up — the same space as the pointer (host/input). A frame's quads are drawn once and then cleared.
//
// Usage, each frame (from a UiPainter, or any time before the renderer's onRender):
//
//   auto& r = host::render::renderer();
//   TextureHandle atlas = r.createTexture(512, 512, PixelFormat::A8, nullptr);   // once
//   r.updateTexture(atlas, {x, y, w, h}, glyphPixels);                           // as glyphs are added
//   UiQuad panel;
//   panel.rect = {20, 100, 300, 80};
//   panel.color = {1, 1, 1, 0.9f};
//   panel.cornerRadius = 24;                 // rounded rectangle, crisp at any size
//   r.ui().add(panel);
//   UiQuad glyph{.rect = {30, 120, 14, 20}, .uv = {u, v, du, dv}, .texture = atlas, .color = textColour};
//   glyph.clip = UiRect{20, 100, 300, 80};   // scroll areas
//   r.ui().add(glyph);
//
// Shapes: cornerRadius rounds each corner by that many pixels (clamped to half the shorter side, so
// cornerRadius >= min(w, h) / 2 on a square gives a circle, on a bar a pill). The edge is anti-aliased over about one
// pixel from a signed distance computed per fragment, so it stays sharp however the quad is scaled.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/core/math.h"

namespace host::render {

/// A texture made by Renderer::createTexture. 0 is "no texture": quads then sample plain white.
using TextureHandle = uint32_t;

enum class PixelFormat {
  RGBA8,  // 4 bytes a pixel, straight (not premultiplied) alpha
  A8,     // 1 byte a pixel, coverage: samples as white with that alpha (glyph atlases)
};

/// A rectangle in pixels: x, y is the bottom-left corner for screen rectangles.
struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const UiRect&) const = default;
  bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

/// A rectangle of pixels inside a texture, for texture updates; x, y is the top-left of the rows given.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

/// One screen-pixel quad.
struct UiQuad {
  /// Where it goes, in screen pixels (bottom-left origin).
  UiRect rect;
  /// Which part of the texture it shows, in 0..1 texture units with (0, 0) the top-left of the image as uploaded
  /// (its first pixel row) and y growing down the rows. The quad's top edge shows uv.y, its bottom edge uv.y + uv.h.
  UiRect uv{0, 0, 1, 1};
  TextureHandle texture = 0;
  /// Multiplies the texel (straight alpha).
  Color color{1, 1, 1, 1};
  /// Corner radius in screen pixels; 0 gives sharp corners.
  float cornerRadius = 0;
  /// Counter-clockwise rotation in degrees about the rect's centre (spinners, tweened icons). The clip rectangle
  /// is not rotated.
  float rotationDegrees = 0;
  /// Only pixels inside this screen rectangle are drawn (scroll areas, masks).
  std::optional<UiRect> clip;
};

/// The quads of one frame, in drawing order.
class UiBatch {
 public:
  /// Appends a quad; later quads draw over earlier ones. Quads with no area or zero alpha are kept (they cost
  /// nothing to draw but keep the order readable in tests).
  void add(const UiQuad& quad) { m_quads.push_back(quad); }
  const std::vector<UiQuad>& quads() const { return m_quads; }
  bool empty() const { return m_quads.empty(); }
  void clear() { m_quads.clear(); }

 private:
  std::vector<UiQuad> m_quads;
};

/// Something that fills the UI batch every rendered frame, called by the renderer after the 3D scene and before
/// the quads are drawn, in the order the painters were added (Renderer::addUiPainter).
using UiPainter = std::function<void(UiBatch&)>;

}  // namespace host::render
