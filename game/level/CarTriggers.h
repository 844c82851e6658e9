#pragma once
// The level's outcome deciders and the cars the player does not drive: a car's death-and-finish trigger, the
// hostage, the second car and the obstacle car. All of them report to the level controller.
//
// Layers compared (names from the project settings): "WinFlage" (the player car's flag), "FlageBlue" (the second
// car's flag), "StopWall" (walls and ground that stop a car without harm), "Line" (the stroke), "Player",
// "BlackCar" and "BlueCar". The stroke, stop walls and flags never kill a car; anything else does.

#include <vector>

#include "game/level/TyreMove.h"
#include "host/core/animator.h"
#include "host/core/component.h"
#include "host/core/object.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"

class BlackCarMove;

/// On a trigger collider that is a direct child of a car's body: hazards kill the car, flags finish it.
class CarDieTrigger : public host::Component {
 public:
  void onTriggerEnter(host::Component& other) override;
  void playertrigger() {}
  /// The car left the play area (fell below the level's ground or out of the camera's view): it dies as at a
  /// hazard, with the same reports, so the attempt ends with one result.
  void outOfPlay();

  /// The obstacle car this trigger belongs to; empty on other cars.
  host::Weak<BlackCarMove> Carcontro;
  /// The second car has already died or finished; guards its single report.
  bool istriggerfinishi = false;

 private:
  /// The car body (the trigger's parent) stops and disappears in an explosion.
  void deathEffect();
  /// A hazard's rules by the car's own layer: the player car loses (unless its part is over), the second car loses
  /// once, an obstacle car only disappears.
  void death(const char* reason, const char* cause);
  /// The cause a hazard touching `other` gives ("car", "saw" or "spikes"; see GamingManager::lossAt).
  static const char* hazardCause(const host::Node* other);
};

/// On a hostage's trigger: anything touching it loses the level.
class HostageTrigger : public host::Component {
 public:
  void onTriggerEnter(host::Component& other) override;
  /// Plays the death once: sound, the "hm3d_die" state, then 0.85 s later the hostage goes in an explosion.
  void die();

  host::Weak<host::Animator> anim;
  bool istrigger = false;
};

/// Drives the second car of a two-car level once drawing has ended; reports its stall once.
class BlueCarMove : public host::Component {
 public:
  void fixedUpdate() override;
  void move();
  void checkislose();
  void Die();

  host::Weak<host::physics::RigidBody> myrg;
  std::vector<host::Weak<host::physics::WheelCollider>> wheelCollider;
  float vertical = 0;
  float maxMotor = 300;
  host::Vec3 lastpos{0};
  int chatime = 0;
  /// The rocking-stall rule while driving, as the player car's.
  ProgressWatch progress;
  bool istrigger = false;
};

/// Drives an obstacle car once drawing has ended.
class BlackCarMove : public host::Component {
 public:
  void fixedUpdate() override;
  void Die();

  host::Weak<host::physics::RigidBody> myrg;
  std::vector<host::Weak<host::physics::WheelCollider>> wheelCollider;
  float vertical = 0;
  float maxMotor = 300;
};

/// A marker component with no behaviour.
class CarTrigger : public host::Component {};
