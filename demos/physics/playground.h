#pragma once
// Physics playground pieces: a four-wheeled toy car, strokes of blocks and static boxes, built from the host's own
// components exactly as content would build them. The physics demo (`inkway --physics-demo`), the physics tests and
// benchmarks use them; the level content starts from the same values.

#include <array>
#include <string>
#include <vector>

#include "host/core/math.h"
#include "host/core/node.h"
#include "host/physics/wheel_settings.h"

namespace host::physics {

class BoxCollider;
class RigidBody;
class WheelCollider;

/// The toy car's tuned values. Chassis axes: x across, y up, z along (forward); the car's body is turned (0, 90, 0)
/// so it drives along world +x. With 300 N·m per wheel it pulls away at about 1 g (grip bound) and settles at about
/// 4.9 m/s (the motor's no-load speed of 5 m/s less rolling resistance).
struct ToyCarSettings {
  float mass = 100;                       // kg
  Vec3 chassisSize{0.7f, 0.35f, 1.2f};    // m
  Vec3 wheelOffset{0.35f, -0.1f, 0.45f};  // m: wheels at (±x, y, ±z) of the chassis centre
  WheelSettings wheel;                    // each of the four (the defaults are this car's)
  int layer = 0;
};

struct ToyCar {
  Node* root = nullptr;  // "Car", at the world origin
  Node* body = nullptr;  // its first child, holding the rigid body, the chassis box and the four wheels
  RigidBody* rigidBody = nullptr;
  std::array<WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right

  void setMotorTorque(float newtonMetres);
  void setBrakeTorque(float newtonMetres);
};

/// Builds the toy car with its body at `position` facing +x, under `parent` (or as a root of the active scene).
ToyCar buildToyCar(const ToyCarSettings& settings, const Vec3& position, Node* parent = nullptr);

/// A static box of `size` metres centred on `center`, turned by `eulerDegrees`.
Node* buildStaticBox(const std::string& name, const Vec3& center, const Vec3& size, const Vec3& eulerDegrees = Vec3(0),
                     int layer = 0, Node* parent = nullptr);

/// A stroke as drawing lays one: a kinematic rigid body at the origin with a block (a unit box scaled to
/// `blockScale`) at every point, each turned along the segment from the previous point and stretched to span it.
/// The body weighs `massPerBlock` per block. Release it with releaseStroke.
Node* buildStroke(const std::vector<Vec3>& points, float massPerBlock = 3, const Vec3& blockScale = Vec3(0.2f, 0.1f, 2),
                  int layer = 0, Node* parent = nullptr);
/// Adds one block to a stroke at `point` (the next point of the stroke).
Node* addStrokeBlock(Node* stroke, const Vec3& point, const Vec3& blockScale = Vec3(0.2f, 0.1f, 2));
/// Makes the stroke a falling body: dynamic, with gravity, weighing `massPerBlock` per block.
void releaseStroke(Node* stroke, float massPerBlock = 3);

/// Points every `spacing` metres on the line from `from` to `to` (both included).
std::vector<Vec3> strokeLine(const Vec3& from, const Vec3& to, float spacing);

}  // namespace host::physics
