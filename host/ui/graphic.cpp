#include "host/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "host/core/node.h"
#include "host/ui/ui_system.h"

namespace host::ui {

Box DrawContext::screenBox() const {
  const Vec2 a = frame.apply({0, 0}), b = frame.apply(size);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

render::UiQuad DrawContext::quad(const Box& px, Color color) const {
  render::UiQuad q;
  q.rect = {px.x, px.y, px.w, px.h};
  q.color = {color.r, color.g, color.b, color.a * alpha};
  q.rotationDegrees = rotation;
  if (clip) q.clip = render::UiRect{clip->x, clip->y, clip->w, clip->h};
  return q;
}

void Graphic::onCreated() { rectOf(*node()); }

void Image::setFillAmount(float a) { m_fillAmount = std::clamp(a, 0.0f, 1.0f); }

void Image::draw(DrawContext& ctx) {
  const Box box = ctx.screenBox();
  if (box.w <= 0 || box.h <= 0) return;
  const Color c = drawColor();
  if (c.a <= 0) return;
  float radius = 0;
  if (m_shape == ImageShape::Circle)
    radius = std::min(box.w, box.h) / 2;
  else if (m_shape == ImageShape::RoundedRectangle)
    radius = m_cornerRadius * std::abs(ctx.frame.scale.y);

  render::UiQuad q = ctx.quad(box, c);
  q.texture = m_sprite.texture;
  q.uv = m_sprite.uv;
  q.cornerRadius = radius;

  switch (m_fillMethod) {
    case FillMethod::None:
      break;
    case FillMethod::Horizontal:
    case FillMethod::Vertical: {
      if (m_fillAmount <= 0) return;
      // The whole shape, cut by a clip rectangle: a bar's rounded ends stay where they are.
      Box shown = box;
      if (m_fillMethod == FillMethod::Horizontal) {
        shown.w = box.w * m_fillAmount;
        if (m_fillOrigin == FillOrigin::Right) shown.x = box.x + box.w - shown.w;
      } else {
        shown.h = box.h * m_fillAmount;
        if (m_fillOrigin == FillOrigin::Top) shown.y = box.y + box.h - shown.h;
      }
      if (ctx.clip) shown = shown.intersect(*ctx.clip);
      q.clip = render::UiRect{shown.x, shown.y, shown.w, shown.h};
      break;
    }
    case FillMethod::Radial: {
      if (m_fillAmount <= 0) return;
      if (m_fillAmount < 1 && ctx.system) {
        q.texture = ctx.system->radialMask(static_cast<int>(std::lround(box.w)), static_cast<int>(std::lround(box.h)),
                                           radius, m_fillAmount, static_cast<int>(m_fillOrigin));
        q.uv = {0, 0, 1, 1};
        q.cornerRadius = 0;  // the mask carries the shape
      }
      break;
    }
  }
  ctx.batch->add(q);
}

void RawImage::draw(DrawContext& ctx) {
  const Box box = ctx.screenBox();
  const Color c = drawColor();
  if (box.w <= 0 || box.h <= 0 || c.a <= 0) return;
  render::UiQuad q = ctx.quad(box, c);
  q.texture = m_texture;
  q.uv = m_uvRect;
  ctx.batch->add(q);
}

}  // namespace host::ui
