#pragma once
// Scroll areas: a viewport that shows a larger content rectangle moved by dragging.
//
// The content is a child of the viewport (by default the scroll area's own node, which clips it). Dragging moves it
// with the pointer; past an edge it stretches with resistance (elastic) or stops (clamped). On release it keeps the
// drag's velocity and slows down (inertia, decelerationRate of speed kept per second), and an elastic area springs
// back inside its edges in about `elasticity` seconds. Motion runs on real time in late update.

#include "host/core/component.h"
#include "host/ui/events.h"
#include "host/ui/rect.h"

namespace host::ui {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollArea : public Component, public PointerListener {
 public:
  Weak<Rect> content;
  /// The visible area; its own Rect when not set.
  Weak<Rect> viewport;
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  /// Seconds the spring takes to bring an over-pulled content back.
  float elasticity = 0.1f;
  bool inertia = true;
  /// Fraction of its speed the content keeps after a second of gliding.
  float decelerationRate = 0.135f;
  /// Runs whenever the content moves, with normalizedPosition().
  Listeners<Vec2> onValueChanged;

  /// UI units per second.
  Vec2 velocity() const { return m_velocity; }
  void setVelocity(Vec2 v) { m_velocity = v; }
  bool dragging() const { return m_dragging; }
  /// 0..1 per axis: 0 at the left / bottom end, 1 at the right / top end.
  Vec2 normalizedPosition();
  void setNormalizedPosition(Vec2 p);
  /// Stops any motion at once.
  void stopMovement() { m_velocity = Vec2(0); }

  unsigned pointerEvents() const override { return kInitializeDrag | kAnyDrag; }
  void onInitializeDrag(PointerEvent& e) override;
  void onBeginDrag(PointerEvent& e) override;
  void onDrag(PointerEvent& e) override;
  void onEndDrag(PointerEvent& e) override;
  void onCreated() override;
  void lateUpdate() override;

 private:
  Rect* view();
  /// Content bounds and view bounds in the viewport's units (content grown to the view where smaller).
  void bounds(Box& contentBox, Box& viewBox);
  /// How far the content must move to sit inside the view if it were shifted by `delta`.
  Vec2 offsetFor(Vec2 delta);
  void setContentPosition(Vec2 p);
  Vec2 localPointer(Vec2 screen);

  Vec2 m_velocity{0};
  bool m_dragging = false;
  Vec2 m_pointerStart{0};
  Vec2 m_contentStart{0};
  Vec2 m_prevPosition{0};
  bool m_hasPrev = false;
};

}  // namespace host::ui
