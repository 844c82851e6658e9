#pragma once
// The player's toy car: stands braked while the player draws, drives on all four wheels once the stroke is
// released, and reports a loss when it has stood still for 75 physics steps or rocked in place for 3 s. Also CameraFolow, a camera that
// follows a target smoothly, and WheelFollow, which keeps a wheel's mesh on its wheel collider.

#include <cmath>
#include <vector>

#include "host/core/component.h"
#include "host/core/object.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"
#include "host/render/mesh_renderer.h"

class DrawLine;

/// Brake torques (N·m) the game puts on the first four wheels.
namespace CarBrake {
constexpr float Held = 999999;  // at placement and after a loss
constexpr float AfterWin = 10000;
constexpr float Restart = 1000000000;  // a restart from the in-game or pause page
constexpr float Released = 0;
}  // namespace CarBrake

/// The stall rule of the player car and the second car: a check finds no movement when the body's local position
/// moved less than kStallDistance since the previous check; kStallChecks such checks in a row make a loss. A car
/// driving at full throttle runs four checks per physics step, so a stalled car is lost after 75 steps.
constexpr float kStallDistance = 0.001f;
constexpr int kStallChecks = 300;

/// The second stall rule, for a car that rocks or shuffles without getting anywhere (it moves every step, so the rule
/// above never fires): a driving car whose body stays within kStallBox (world units, each way along x and y) of where
/// it was kProgressSteps fixed steps ago (3 s) has stalled. The attempt's 30 s limit stays the last resort.
constexpr float kStallBox = 0.25f;
constexpr int kProgressSteps = 150;

/// Watches a driving car's progress on the fixed step (the rule of kStallBox). Deterministic: the same attempt stalls
/// at the same step.
struct ProgressWatch {
  host::Vec3 anchor{0};   // where the car was when it last left the box
  int steps = 0;          // fixed steps spent in the box around `anchor`
  bool watching = false;  // the car drives; the first step of a drive sets the anchor

  /// The car does not drive (placed, braked): the next drive is watched afresh.
  void stop() { watching = false; }
  /// One fixed step of a driving car at `at`; true at the step it has spent kProgressSteps in the box (the watch
  /// then starts again from `at`).
  bool stalled(host::Vec3 at) {
    if (!watching || std::abs(at.x - anchor.x) > kStallBox || std::abs(at.y - anchor.y) > kStallBox) {
      watching = true;
      anchor = at;
      steps = 0;
      return false;
    }
    if (++steps < kProgressSteps) return false;
    steps = 0;
    return true;
  }
};

class TyreMove : public host::Component {
 public:
  /// Takes the car body (child 0 of "Car") as myrg.
  void onCreated() override;
  /// While drawing is allowed, the throttle follows the "Vertical" axis; then move().
  void fixedUpdate() override;

  /// Motor torque vertical × maxMotor on wheels 0..3 (fading as the car rears up, level::driveShare); at full
  /// throttle a stall check after each wheel.
  void move();
  void checkislose();
  /// The rocking-stall rule, once per fixed step while driving at full throttle.
  void checkProgress();
  /// Places the car for a new attempt at the level's start marker: kinematic, no gravity, braked.
  void Initcar();
  /// Readies the car once the level is armed: physics on, brakes released when the level has settled
  /// (GamingManager::kSettleSteps fixed steps later, the step at which the attempt starts to count).
  void onLevelLoded();
  /// The car reached its flag: it pulls up within a short distance, so it stops on screen at the flag.
  void pullUp();
  /// The most speed (m/s) a car keeps when it pulls up at its flag.
  static constexpr float kPullUpSpeed = 1.0f;
  /// The stroke was released: full throttle.
  void Drawend() { vertical = 1; }
  /// Brake torque (N·m) on wheels 0..3.
  void setbrakeTorque(float num);

  host::Weak<host::physics::RigidBody> myrg;
  /// The drive wheels; exactly the first four are driven and braked.
  std::vector<host::Weak<host::physics::WheelCollider>> wheelCollider;
  host::Weak<DrawLine> _DrawLine;
  /// Throttle, 0 (coasting) to 1.
  float vertical = 0;
  /// Motor torque per wheel at full throttle, N·m. A setting.
  float maxMotor = 300;
  host::Vec3 lastpos{0};
  int chatime = 0;
  /// The rocking-stall rule while driving (see ProgressWatch).
  ProgressWatch progress;
  // Kept with the scene content; no operation uses them.
  float maxDigree = 30;
  float horizontal = 0;
  std::vector<host::Weak<host::render::MeshRenderer>> wheelMesh;
  std::vector<host::Weak<host::Node>> cirCollider;

 private:
  /// Fixed steps until the brakes come off (-1: nothing pending).
  int m_brakeSteps = -1;
};

/// Moves its camera smoothly after a target, keeping an offset given in the target's own axes.
class CameraFolow : public host::Component {
 public:
  void fixedUpdate() override;
  /// Sets the camera's aspect ratio to the screen's width / height.
  void SetScreen();

  host::Weak<host::Node> target;
  host::Vec3 fixedDistance{0};
  host::Vec3 tempPos{0};
};

/// Puts its node where the wheel collider's wheel is (centre and spin) after every frame, so a tyre mesh below it
/// turns and rides the suspension. Its children show only while the wheel's node is active (a car that exploded
/// leaves no tyres behind).
class WheelFollow : public host::Component {
 public:
  void lateUpdate() override;

  host::Weak<host::physics::WheelCollider> wheel;
};
