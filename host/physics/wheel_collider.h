#pragma once
// A wheel: a sphere of `radius` swept down the body's up axis from the wheel's mount point, on a spring and damper.
//
// The wheel joins the nearest RigidBody on its node or above it. Every step while that body is dynamic it pushes the
// body up by its spring, drives it by the motor, holds it by the brake and keeps it from sliding sideways, all within
// the grip of the contact; the ground feels equal and opposite pushes when it is a dynamic body (a stroke sags under
// the car). Its settings are read every step, so game code sets the torques from its fixed updates.
//
// The mount point is `center` on the wheel's node with the suspension fully compressed; the wheel hangs up to
// `suspensionDistance` below it. Wheels stand on whatever the ground-probe layer meets (see layers.h), triggers
// excluded. While the body is kinematic, or teleported, the wheel is reset: no contact, no spin.

#include <cstdint>
#include <memory>

#include "host/core/component.h"
#include "host/core/math.h"
#include "host/physics/wheel_settings.h"

namespace host::physics {

class RigidBody;

namespace detail {
struct WheelImpl;
struct WorldImpl;
}  // namespace detail

/// The settings read every step are those of WheelSettings (wheel_settings.h) and the ones below.
class WheelCollider : public Component, public WheelSettings {
 public:
  WheelCollider();
  ~WheelCollider() override;

  // ---- settings, read every step ----
  /// Mount point in node space (the wheel's centre with the suspension fully compressed).
  Vec3 center{0};
  /// N·m, positive drives forward (the body's +z).
  float motorTorque = 0;
  /// N·m, stops the wheel's rolling, also against the motor. Any value is safe: 1e9 only locks the wheel.
  float brakeTorque = 0;
  /// Layers the wheel stands on; 0 (the default) takes what the ground-probe layer meets.
  uint32_t groundMask = 0;

  // ---- state, after the last step ----
  bool isGrounded() const;
  /// Where the wheel touches the ground and the ground's normal, world space (valid while grounded).
  Vec3 contactPoint() const;
  Vec3 contactNormal() const;
  /// The node of the collider the wheel stands on.
  Node* groundNode() const;
  /// m the suspension is compressed by (0 at full extension).
  float compression() const;
  /// N the suspension pushed with in the last step.
  float suspensionForce() const;
  /// Revolutions per minute, positive rolling forward.
  float rpm() const;
  /// The wheel's centre and its rotation (body axes turned by the wheel's spin), world space, for drawing it.
  void worldPose(Vec3& position, Quat& rotation) const;
  /// The body the wheel drives, or nullptr.
  RigidBody* attachedRigidBody() const;

  void onEnable() override;
  void onDisable() override;

  /// Internal.
  detail::WheelImpl& impl() const { return *m_impl; }

 private:
  friend struct detail::WorldImpl;
  std::unique_ptr<detail::WheelImpl> m_impl;
};

}  // namespace host::physics
