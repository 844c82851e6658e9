#pragma once
// The wheel model behind WheelCollider, on plain Bullet types (the physics benchmark drives raw Bullet bodies with it
// too, so that comparison measures the host and not the wheels).
//
// Per step and chassis: every wheel sweeps a sphere down the chassis' up axis; a wheel on the ground pushes chassis
// and ground apart along the contact normal by its spring and damper; then a few passes of sequential impulses give
// each wheel its drive, brake and side grip, with accumulated impulses kept within the grip ellipse of that wheel's
// load. Velocities are taken relative to the ground, and the tangential pull of gravity over the coming step is
// anticipated, so a braked car on a slope holds still instead of creeping one step behind.

#include <btBulletDynamicsCommon.h>

#include <cstddef>

#include "host/physics/wheel_settings.h"

namespace host::physics::detail {

/// The wheel's settings and what its owner sets each step.
struct WheelParams : WheelSettings {
  float motorTorque = 0;
  float brakeTorque = 0;
  int groundMask = -1;  // collision filter bits the wheel stands on
};

struct WheelState {
  bool grounded = false;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};
  const btCollisionObject* ground = nullptr;
  int groundChild = -1;  // child of a compound ground, -1 otherwise
  float compression = 0;
  float suspensionForce = 0;
  float rpm = 0;
  float spin = 0;  // radians, wraps
  // scratch of the current step
  btVector3 forward{0, 0, 1}, side{1, 0, 0}, lever{0, 0, 0};
  float normalImpulse = 0, driveImpulse = 0, brakeImpulse = 0, sideImpulse = 0;
};

struct Wheel {
  WheelParams params;
  /// The mount point in the chassis' frame (its centre of mass frame).
  btVector3 mount{0, 0, 0};
  WheelState state;
};

/// Forgets contact and spin (kinematic chassis, teleports).
void resetWheel(WheelState& state);

/// One step of `dt` seconds for the wheels of `chassis`. `axes` holds the car's right, up and forward as columns
/// (world space; the body's own frame is its principal frame, which may be turned against them). `probeGroup` is
/// the filter group of the sweeps; `gravity` is what the chassis falls with (zero when it does not use gravity).
void stepWheels(btCollisionWorld& world, btRigidBody& chassis, const btMatrix3x3& axes, Wheel* const* wheels,
                size_t count, float dt, const btVector3& gravity, int probeGroup);

}  // namespace host::physics::detail
