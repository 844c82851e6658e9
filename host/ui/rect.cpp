#include "host/ui/rect.h"

#include <algorithm>

#include "host/core/node.h"
#include "host/ui/canvas.h"

namespace host::ui {

Box Box::intersect(const Box& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void Rect::setOffsetMin(Vec2 v) {
  const Vec2 d = v - offsetMin();
  m_sizeDelta -= d;
  m_anchoredPosition += d * (Vec2(1) - m_pivot);
}

void Rect::setOffsetMax(Vec2 v) {
  const Vec2 d = v - offsetMax();
  m_sizeDelta += d;
  m_anchoredPosition += d * m_pivot;
}

void Rect::fillParent() {
  m_anchorMin = Vec2(0);
  m_anchorMax = Vec2(1);
  m_anchoredPosition = Vec2(0);
  m_sizeDelta = Vec2(0);
}

void Rect::place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
  m_anchorMin = m_anchorMax = anchor;
  m_pivot = pivot;
  m_anchoredPosition = position;
  m_sizeDelta = size;
}

Rect* Rect::parentRect() const {
  Node* p = node() ? node()->parent() : nullptr;
  return p ? p->getTagged<Rect>() : nullptr;
}

namespace {
const Canvas* rootCanvasOf(const Rect& r) {
  if (r.parentRect() || !r.node()) return nullptr;
  return r.node()->getTagged<Canvas>();
}
}  // namespace

Vec2 Rect::size() const {
  if (const Canvas* c = rootCanvasOf(*this)) return c->size();
  const Rect* p = parentRect();
  const Vec2 parentSize = p ? p->size() : Vec2(0);
  return parentSize * (m_anchorMax - m_anchorMin) + m_sizeDelta;
}

void Rect::setSize(Vec2 s) {
  const Rect* p = parentRect();
  const Vec2 parentSize = p ? p->size() : Vec2(0);
  m_sizeDelta = s - parentSize * (m_anchorMax - m_anchorMin);
}

Box Rect::localRect() const {
  const Vec2 s = size();
  return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

Box Rect::boxInParent(Vec2 parentSize) const {
  const Vec2 lo = parentSize * m_anchorMin + offsetMin();
  const Vec2 hi = parentSize * m_anchorMax + offsetMax();
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Frame Rect::childFrame(const Frame& parent, Vec2 parentSize, const Rect& child, Vec2 childScale) {
  const Box b = child.boxInParent(parentSize);
  const Vec2 size{b.w, b.h};
  const Vec2 pivotInParent = Vec2(b.x, b.y) + size * child.m_pivot;
  Frame f;
  f.scale = parent.scale * childScale;
  f.origin = parent.apply(pivotInParent - size * child.m_pivot * childScale);
  return f;
}

Frame Rect::frame() const {
  if (const Canvas* c = rootCanvasOf(*this)) {
    const Box area = c->screenArea();
    const float s = c->scale();
    const Vec2 scale = node() ? Vec2(node()->localScale()) : Vec2(1);
    return {{area.x, area.y}, Vec2(s) * scale};
  }
  const Rect* p = parentRect();
  const Vec2 scale = node() ? Vec2(node()->localScale()) : Vec2(1);
  if (!p) return childFrame(Frame{}, Vec2(0), *this, scale);
  return childFrame(p->frame(), p->size(), *this, scale);
}

Box Rect::screenBox() const {
  const Frame f = frame();
  const Vec2 s = size();
  const Vec2 a = f.apply({0, 0}), b = f.apply(s);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Rect& rectOf(Node& node) {
  if (Rect* r = node.getTagged<Rect>()) return *r;
  return *node.addComponent<Rect>();
}

}  // namespace host::ui
