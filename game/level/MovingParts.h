#pragma once
// The level's moving parts that are not hinges (a hinge is the physics layer's HingeJoint on a plank: a seesaw, a
// swinging gate, a drawbridge; see the prefabs in docs/physics.md):
//   PathMover       moves its node along a path and back, by the attempt's fixed steps (a moving platform, a saw on
//                   a track, an elevator); a kinematic body on the node pushes what it meets.
//   FallingPlatform a platform held in the air that falls a moment after a car first drives onto it.
//   BouncyPad       launches a car that drives onto it up into the air.
// All of them move by the fixed step counted from the moment the level is armed (GamingManager::attemptStep), so an
// attempt plays the same whenever the player starts to draw and however fast the frames come.

#include <vector>

#include "host/core/component.h"
#include "host/core/math.h"
#include "host/core/object.h"

namespace host::physics {
class RigidBody;
}

/// Moves its node from where the level places it through `points` (offsets from there, in the parent's space) at
/// `speed`, waiting `pause` seconds at each end, then back the same way, for ever. Until the level is armed it
/// stays at its start.
class PathMover : public host::Component {
 public:
  /// Offsets from the start, in order (the start itself is the first point of the path).
  std::vector<host::Vec3> points;
  /// World units a second along the path.
  float speed = 1;
  /// Seconds it waits at each end of the path.
  float pause = 0.5f;
  /// Seconds of the first wait at the start after the level is armed.
  float startDelay = 0;

  void fixedUpdate() override;

  /// The offset from the start `seconds` after the level was armed.
  host::Vec3 offsetAt(double seconds) const;

 private:
  host::Vec3 m_start{0};
  bool m_started = false;
};

/// On a platform whose body (on the same node) is kinematic: once a car's wheel first stands on it, the platform falls
/// `delay` seconds later (it turns dynamic, with gravity). A car sees it through its wheels, so strokes and cars are
/// drawn and driven over it as over any ground.
class FallingPlatform : public host::Component {
 public:
  float delay = 0.5f;

  void fixedUpdate() override;
  /// The fixed step of the attempt at which a car first came onto it (-1: none yet) and whether it has fallen.
  int64_t landedStep() const { return m_landedStep; }
  bool fallen() const { return m_fallen; }

 private:
  int64_t m_landedStep = -1;
  bool m_fallen = false;
};

/// On a pad: a car whose wheel stands on it leaves upwards at `launchSpeed` (m/s), keeping its speed along x. It
/// launches a car once per visit (again only after all its wheels have left the pad).
class BouncyPad : public host::Component {
 public:
  float launchSpeed = 8;

  void fixedUpdate() override;
  /// Cars launched so far in this attempt.
  int launches() const { return m_launches; }

 private:
  int m_launches = 0;
  std::vector<host::Weak<host::physics::RigidBody>> m_onPad;  // cars launched and not yet off the pad
};

namespace level {
/// The car bodies whose wheels stand on `ground` (the node or one below it) after the last step: the player's car and
/// the level's other cars.
std::vector<host::physics::RigidBody*> carsStandingOn(const host::Node* ground);
}  // namespace level
