#pragma once
// A hinge: pins the RigidBody on its node to the world at one point, free to turn about one axis only (a seesaw, a
// swinging gate, a drawbridge), built on Bullet's hinge constraint.
//
// The pivot `anchor` and the `axis` are in the node's own space (before its scale is applied, like a collider's
// centre). Where the pivot is in the world is taken the first step the body simulates as a dynamic body, and kept:
// the node turning about it does not move it, and a body that is held kinematic for a while (a level held still
// until it is armed) joins the same pivot again. Angles are measured from the pose the body had then, positive
// turning anticlockwise about the axis (right-handed).
//
// Limits keep the angle within [lowerAngle, upperAngle]. A motor turns the hinge towards `motorSpeed` with at most
// `motorTorque`: a drawbridge is a hinge whose motor holds the deck up against its upper limit, and that the weight
// of what lies on the deck (more torque than the motor's) turns down to its lower limit.
//
//   node->addComponent<RigidBody>()->setMass(20);
//   auto* hinge = node->addComponent<HingeJoint>();
//   hinge->anchor = {0, 0, 0};
//   hinge->useLimits = true; hinge->lowerAngle = -15; hinge->upperAngle = 15;

#include <memory>

#include "host/core/component.h"
#include "host/core/math.h"

namespace host::physics {

namespace detail {
struct HingeImpl;
struct WorldImpl;
}  // namespace detail

class HingeJoint : public Component {
 public:
  HingeJoint();
  ~HingeJoint() override;

  // ---- settings, read every step ----
  /// The pivot, node space.
  Vec3 anchor{0};
  /// The axis it turns about, node space (the play plane's normal by default).
  Vec3 axis{0, 0, 1};
  /// Keep the angle within [lowerAngle, upperAngle] (degrees).
  bool useLimits = false;
  float lowerAngle = -30;
  float upperAngle = 30;
  /// Degrees a second the motor turns towards, and the most torque (N·m) it gives; 0 torque: no motor.
  float motorSpeed = 0;
  float motorTorque = 0;

  /// Degrees from the pose at the first step (0 until the hinge has joined the simulation).
  float angle() const;
  /// True while the hinge holds its body (a dynamic body in the simulation).
  bool attached() const;
  /// The pivot in the world (where it was taken; the node's anchor until then).
  Vec3 worldPivot() const;

  void onEnable() override;
  void onDisable() override;

  /// Internal.
  detail::HingeImpl& impl() { return *m_impl; }

 private:
  std::unique_ptr<detail::HingeImpl> m_impl;
};

}  // namespace host::physics
