#pragma once
// The physics world: Bullet behind the host's components, stepped once per fixed step.
//
// The application adds one per engine before building scenes (engine.add<PhysicsWorld>(settings)); it steps by the
// engine's fixed step. Components reach it through their engine (findSystem<PhysicsWorld>()). Each fixed step
// (after the fixed updates of that step):
//   1. colliders and wheels enabled since the last step join their bodies; bodies whose nodes were moved by code
//      take the new pose (a dynamic body moved so loses its velocity: a teleport leaves nothing stale);
//      kinematic bodies follow their nodes;
//   2. one Bullet step (wheels act inside it);
//   3. dynamic bodies write their poses to their nodes;
//   4. trigger-enter and collision-enter hooks run, once for each pair of colliders that started touching.
//
// Bodies: a RigidBody on a node joins every collider on that node and below it (down to the next RigidBody) into
// one compound body. A collider with no RigidBody above it is a static body of its own that follows its node if code
// moves it. Triggers never push; they only report. Pairs that report: a trigger and anything with a RigidBody
// (kinematic too), or two solid colliders of which at least one is on a dynamic body.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/camera_math.h"
#include "host/core/engine.h"
#include "host/physics/layers.h"

namespace host::physics {

class Collider;
class RigidBody;
class WheelCollider;

namespace detail {
struct WorldImpl;
struct Body;
}  // namespace detail

/// The first hit of a ray cast.
/// How far from the origin anything handed to Bullet may be, in world units (levels span a few dozen). A collider
/// or a body whose placement, size or turn is not finite, or lies past this, is refused with a logged error and kept
/// out of the simulation: a NaN or an overflow inside Bullet's trees corrupts its memory.
inline constexpr float kWorldExtent = 100000.0f;

struct RaycastHit {
  Vec3 point{0};
  /// Surface normal at the hit, unit length, world space.
  Vec3 normal{0};
  /// Metres from the ray's origin.
  float distance = 0;
  Weak<Collider> collider;
  Weak<Node> node;
};

class PhysicsWorld final : public System {
 public:
  explicit PhysicsWorld(PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  const PhysicsSettings& settings() const { return m_settings; }
  const Layers& layers() const { return m_settings.layers; }
  Vec3 gravity() const { return m_settings.gravity; }
  /// m/s²; bodies that use gravity follow at once.
  void setGravity(const Vec3& g);

  /// The first collider hit by `ray` within `maxDistance` metres whose node's layer is in `layerMask`.
  /// Triggers are hit too unless `hitTriggers` is false. Sees every change made by code so far this frame.
  bool raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit, bool hitTriggers = true);
  bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e6f, uint32_t layerMask = kAllLayers) {
    return raycast(ray, maxDistance, layerMask, hit);
  }

  /// Applies what code changed on nodes and components without stepping (the step does it itself).
  void sync();
  /// One step of `dt` seconds; the engine calls it every fixed step.
  void step(float dt);

  /// Bodies taking part in the simulation now (static ones included).
  size_t bodyCount() const;

  // System
  void onFixedStep(float dt) override { step(dt); }

  /// Internal, for the components.
  detail::WorldImpl& impl() { return *m_impl; }

 private:
  PhysicsSettings m_settings;
  std::unique_ptr<detail::WorldImpl> m_impl;
};

}  // namespace host::physics
