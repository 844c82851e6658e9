#include "host/ui/text.h"

#include <cmath>

#include "host/core/node.h"
#include "host/ui/canvas.h"
#include "host/ui/ui_system.h"

namespace host::ui {

Text::Text() {
  setRaycastTarget(false);  // labels let the pointer through to the button or panel under them
  setColor(m_style.color);
}

void Text::setText(std::string text) {
  if (text == m_text) return;
  m_text = std::move(text);
  m_dirty = true;
}
void Text::setFontSize(float size) {
  m_style.size = size;
  m_dirty = true;
}
void Text::setAlignment(TextAnchor a) {
  m_style.alignment = a;
  m_dirty = true;
}
void Text::setWrap(bool on) {
  m_style.wrap = on;
  m_dirty = true;
}
void Text::setFace(FontFace face) {
  m_style.face = face;
  m_dirty = true;
}
void Text::setLineSpacing(float s) {
  m_style.lineSpacing = s;
  m_dirty = true;
}
void Text::setRichText(bool on) {
  m_rich = on;
  m_dirty = true;
}
void Text::setIcon(char32_t codePoint) {
  setFace(FontFace::Icons);
  setRichText(false);
  setText(encodeUtf8(std::u32string(1, codePoint)));
}

const TextLayout& Text::layoutFor(Vec2 size, float scale) {
  if (m_dirty || size != m_layoutSize || scale != m_layoutScale) {
    const auto spans = m_rich ? parseRichText(m_text) : plainText(m_text);
    m_layout = layoutText(spans, m_style, size, scale);
    m_layoutSize = size;
    m_layoutScale = scale;
    m_dirty = false;
  }
  return m_layout;
}

const TextLayout& Text::layout() {
  float scale = m_layoutScale;
  if (scale <= 0) {
    scale = 1;
    for (Node* n = node(); n; n = n->parent())
      if (const Canvas* c = n->getTagged<Canvas>()) scale = c->scale();
  }
  const Rect* r = node()->getTagged<Rect>();
  return layoutFor(r ? r->size() : Vec2(0), scale);
}

Vec2 Text::preferredSize() { return layout().preferredSize; }

void Text::draw(DrawContext& ctx) {
  const Color base = drawColor();
  if (base.a <= 0 || m_text.empty()) return;
  const TextLayout& l = layoutFor(ctx.size, ctx.canvasScale);
  const float inv = 1.0f / ctx.canvasScale;
  const Vec2 k = ctx.frame.scale * inv;  // node scales relative to the canvas
  for (const PlacedGlyph& g : l.glyphs) {
    const Vec2 o = ctx.frame.apply(Vec2(g.box.x, g.box.y) * inv);
    Color c =
        g.ownColor ? Color{g.color.r * tint().r, g.color.g * tint().g, g.color.b * tint().b, g.color.a * base.a} : base;
    render::UiQuad q = ctx.quad({o.x, o.y, g.box.w * k.x, g.box.h * k.y}, c);
    q.rotationDegrees = 0;
    q.texture = ctx.system ? ctx.system->atlasTexture(g.page) : 0;
    q.uv = {g.uv.x, g.uv.y, g.uv.w, g.uv.h};
    ctx.batch->add(q);
  }
}

}  // namespace host::ui
