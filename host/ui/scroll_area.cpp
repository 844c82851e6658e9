#include "host/ui/scroll_area.h"

#include <algorithm>
#include <cmath>

#include "host/core/engine.h"
#include "host/core/node.h"
#include "host/ui/ui_system.h"

namespace host::ui {

namespace {

// How far an over-pulled content shows for `over` units of pull: ever harder, never past the view's size.
float rubber(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::abs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` that arrives in about `smoothTime` seconds.
float springTowards(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  if ((target - current > 0) == (out > target)) {  // never overshoot
    out = target;
    velocity = 0;
  }
  return out;
}

}  // namespace

void ScrollArea::onCreated() {
  rectOf(*node());
  if (!node()->getTagged<Clip>()) node()->addComponent<Clip>();
}

Rect* ScrollArea::view() {
  if (Rect* v = viewport.get()) return v;
  return node()->getTagged<Rect>();
}

Vec2 ScrollArea::localPointer(Vec2 screen) {
  Rect* v = view();
  return v ? v->frame().inverse(screen) : screen;
}

void ScrollArea::bounds(Box& contentBox, Box& viewBox) {
  Rect* v = view();
  Rect* c = content.get();
  viewBox = {0, 0, 0, 0};
  contentBox = {0, 0, 0, 0};
  if (!v || !c) return;
  const Vec2 vs = v->size();
  viewBox = {0, 0, vs.x, vs.y};
  const Frame vf = v->frame();
  const Box cs = c->screenBox();
  contentBox = {(cs.x - vf.origin.x) / vf.scale.x, (cs.y - vf.origin.y) / vf.scale.y, cs.w / vf.scale.x,
                cs.h / vf.scale.y};
  // A content smaller than the view behaves as if it filled the view, growing about its pivot.
  const Vec2 pivot = c->pivot();
  if (contentBox.w < vs.x) {
    contentBox.x -= (vs.x - contentBox.w) * pivot.x;
    contentBox.w = vs.x;
  }
  if (contentBox.h < vs.y) {
    contentBox.y -= (vs.y - contentBox.h) * pivot.y;
    contentBox.h = vs.y;
  }
}

Vec2 ScrollArea::offsetFor(Vec2 delta) {
  Box cb, vb;
  bounds(cb, vb);
  Vec2 off(0);
  const Vec2 lo = cb.min() + delta, hi = cb.max() + delta;
  if (horizontal) {
    if (lo.x > vb.x)
      off.x = vb.x - lo.x;
    else if (hi.x < vb.x + vb.w)
      off.x = vb.x + vb.w - hi.x;
  }
  if (vertical) {
    if (hi.y < vb.y + vb.h)
      off.y = vb.y + vb.h - hi.y;
    else if (lo.y > vb.y)
      off.y = vb.y - lo.y;
  }
  return off;
}

void ScrollArea::setContentPosition(Vec2 p) {
  Rect* c = content.get();
  if (!c) return;
  Vec2 cur = c->anchoredPosition();
  if (horizontal) cur.x = p.x;
  if (vertical) cur.y = p.y;
  c->setAnchoredPosition(cur);
}

Vec2 ScrollArea::normalizedPosition() {
  Box cb, vb;
  bounds(cb, vb);
  Vec2 out(0);
  const float hx = cb.w - vb.w, hy = cb.h - vb.h;
  out.x = hx > 0 ? (vb.x - cb.x) / hx : (vb.x > cb.x ? 1.0f : 0.0f);
  out.y = hy > 0 ? (vb.y - cb.y) / hy : (vb.y > cb.y ? 1.0f : 0.0f);
  return out;
}

void ScrollArea::setNormalizedPosition(Vec2 p) {
  Rect* c = content.get();
  if (!c) return;
  Box cb, vb;
  bounds(cb, vb);
  Vec2 pos = c->anchoredPosition();
  if (horizontal) pos.x += (vb.x - p.x * (cb.w - vb.w)) - cb.x;
  if (vertical) pos.y += (vb.y - p.y * (cb.h - vb.h)) - cb.y;
  c->setAnchoredPosition(pos);
  m_velocity = Vec2(0);
}

void ScrollArea::onInitializeDrag(PointerEvent&) { m_velocity = Vec2(0); }

void ScrollArea::onBeginDrag(PointerEvent& e) {
  if (!activeAndEnabled() || !content) return;
  m_pointerStart = localPointer(e.pressPosition);  // the content follows the finger from where it went down
  m_contentStart = content->anchoredPosition();
  m_dragging = true;
}

void ScrollArea::onDrag(PointerEvent& e) {
  Rect* c = content.get();
  if (!m_dragging || !c) return;
  Vec2 pos = m_contentStart + (localPointer(e.position) - m_pointerStart);
  const Vec2 off = offsetFor(pos - c->anchoredPosition());
  pos += off;
  if (movementType == MovementType::Elastic) {
    const Vec2 vs = view()->size();
    if (off.x != 0) pos.x -= rubber(off.x, vs.x);
    if (off.y != 0) pos.y -= rubber(off.y, vs.y);
  }
  setContentPosition(pos);
}

void ScrollArea::onEndDrag(PointerEvent&) { m_dragging = false; }

void ScrollArea::lateUpdate() {
  Rect* c = content.get();
  const float dt = time().unscaledDeltaTime;
  if (!c || dt <= 0) return;
  if (!horizontal) m_velocity.x = 0;
  if (!vertical) m_velocity.y = 0;
  const Vec2 off = offsetFor(Vec2(0));
  if (!m_dragging && (off != Vec2(0) || m_velocity != Vec2(0))) {
    Vec2 pos = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
      if (movementType == MovementType::Elastic && off[a] != 0) {
        float speed = m_velocity[a];
        if (std::abs(off[a]) < 0.01f) {
          pos[a] += off[a];
          speed = 0;
        } else {
          pos[a] = springTowards(pos[a], pos[a] + off[a], speed, elasticity, dt);
          if (std::abs(speed) < 1) speed = 0;
        }
        m_velocity[a] = speed;
      } else if (inertia) {
        m_velocity[a] *= std::pow(decelerationRate, dt);
        if (std::abs(m_velocity[a]) < 1) m_velocity[a] = 0;
        pos[a] += m_velocity[a] * dt;
      } else {
        m_velocity[a] = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      const Vec2 o = offsetFor(pos - c->anchoredPosition());
      pos += o;
      for (int a = 0; a < 2; ++a)
        if (o[a] != 0) m_velocity[a] = 0;
    }
    setContentPosition(pos);
  }
  if (m_dragging && inertia) {
    const Vec2 v = (c->anchoredPosition() - m_prevPosition) / dt;
    m_velocity = glm::mix(m_velocity, v, std::min(1.0f, dt * 10));
  }
  if (m_hasPrev && c->anchoredPosition() != m_prevPosition) onValueChanged.invoke(normalizedPosition());
  m_prevPosition = c->anchoredPosition();
  m_hasPrev = true;
}

}  // namespace host::ui
