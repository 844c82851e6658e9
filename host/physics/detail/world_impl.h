#pragma once
// Internal: how the physics world keeps bodies, colliders and wheels on Bullet. Not for game code.
//
// WorldImpl's work is spread by concept: bodies (detail/body.cpp), colliders (detail/shape.cpp), wheels
// (detail/wheel.cpp), hinges (detail/hinge.cpp), contacts (detail/contact.cpp), and the step and queries (world.cpp).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/node.h"
#include "host/physics/detail/body.h"
#include "host/physics/detail/contact.h"
#include "host/physics/detail/hinge.h"
#include "host/physics/detail/shape.h"
#include "host/physics/detail/wheel.h"
#include "host/physics/world.h"

namespace host::physics::detail {

struct WorldImpl {
  explicit WorldImpl(PhysicsWorld& owner);
  ~WorldImpl();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  std::vector<std::unique_ptr<Body>> bodies;
  std::vector<Weak<Collider>> pendingColliders;
  std::vector<Weak<WheelCollider>> pendingWheels;
  std::vector<HingeImpl*> hinges;
  PairSet touching, touchingNext;
  uint32_t nextSerial = 1;
  int probeGroup = 1;
  int probeMask = -1;

  // components
  void rigidBodyEnabled(RigidBody& rb);
  void rigidBodyDisabled(RigidBody& rb);
  void motionChanged(Body& b);  // kinematic switch, mass
  void gravityChanged(Body& b);
  void queueCollider(Collider& c);
  void colliderDisabled(Collider& c);
  void queueWheel(WheelCollider& w);
  void wheelDisabled(WheelCollider& w);
  void hingeEnabled(HingeImpl& h);
  void hingeDisabled(HingeImpl& h);

  // stepping
  void sync();
  void syncBody(Body& b);
  void syncSolids(Body& b, bool scaleChanged, bool& filterDirty, bool& aabbDirty, bool& shapeSwapped);
  void syncSolid(Body& b, ColliderImpl& c, bool scaleChanged, bool& filterDirty, bool& aabbDirty, bool& shapeSwapped);
  void syncTriggers(Body& b, bool bodyMoved);
  void takeNodePose(Body& b);
  void syncWheels(Body& b);
  void writeBack();
  void collectContacts();
  void updateWheels(float dt);
  /// Gives every hinge whose body simulates as a dynamic body its constraint (and takes it from the others), and
  /// sets its limits and motor for a step of `dt` seconds.
  void syncHinges(float dt);

  // internals
  RigidBody* owningRigidBody(Node* n) const;
  void bind(ColliderImpl& c);
  void unbind(ColliderImpl& c);
  void bindWheel(WheelImpl& w);
  void unbindWheel(WheelImpl& w);
  Body* createBody(Node* node, RigidBody* rigid);
  void destroyBody(Body* b);
  void addToWorld(Body& b);
  void removeFromWorld(Body& b);
  void refreshFilter(Body& b);
  void updateMass(Body& b);
  /// Measures the collider's box in its body's frame; false (logged once, the collider as it was) when the result is
  /// not finite or lies outside kWorldExtent.
  bool measure(ColliderImpl& c);
  /// Whether the body's node has a pose Bullet may take (finite, inside kWorldExtent); logged once when not.
  bool poseUsable(Body& b);
  void placeTriggers(Body& b);
  void resetWheels(Body& b);
  void detachHinge(HingeImpl& h);
  /// Takes the constraints off `b` (before it leaves the Bullet world).
  void detachHingesOf(const Body& b);
  ColliderImpl* colliderOf(const btCollisionObject* obj, int child) const;
};

/// The current engine's physics world, or nullptr when it has none (the components' hooks ask it).
WorldImpl* currentWorld();

}  // namespace host::physics::detail
