#pragma once
// Internal: how the physics world keeps bodies, colliders and wheels on Bullet. Not for game code.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "host/core/node.h"
#include "host/physics/collider.h"
#include "host/physics/detail/wheel_solver.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"
#include "host/physics/world.h"

namespace host::physics::detail {

struct Body;

/// What a btCollisionObject's user index says its user pointer is.
enum ObjectKind : int { kBodyObject = 1, kTriggerObject = 2 };

struct ColliderImpl {
  Collider* self = nullptr;
  BoxCollider* box = nullptr;  // the only shape kind so far
  uint32_t serial = 0;         // stable identity for contact pairs
  Body* body = nullptr;        // nullptr while unbound
  int index = -1;              // child of the body's compound (solids) or slot in its triggers
  bool trigger = false;        // as bound
  bool pending = false;        // waits in the world's bind queue
  bool dirty = false;          // size or centre changed
  int layer = 0;
  uint64_t version = 0;                            // transform versions from the collider's node up to the body's node
  btTransform local = btTransform::getIdentity();  // in the body node's frame
  btVector3 halfExtents{0.5f, 0.5f, 0.5f};
  std::unique_ptr<btBoxShape> shape;
  std::unique_ptr<btCollisionObject> triggerObject;
};

struct WheelImpl {
  WheelCollider* self = nullptr;
  Body* body = nullptr;
  bool pending = false;
  bool warned = false;
  Wheel wheel;
  Weak<Node> groundNode;
};

/// A compound that grows without an AABB tree while it stands still (a stroke being drawn: blocks laid along a line
/// would make Bullet's tree as deep as the stroke is long, so every add would cost more than the last) and gets a
/// balanced tree once it moves.
struct Compound final : btCompoundShape {
  Compound() : btCompoundShape(/*enableDynamicAabbTree=*/false, 0) {}
  bool hasTree() const { return m_dynamicAabbTree != nullptr; }
  void buildTree();
  void dropTree();
  /// Moves every child by `t` (child = t * child) and recalculates the bounds. A compound with a tree gets it built
  /// again, balanced, instead of moving its leaves one by one (which re-inserts each and unbalances the tree).
  void transformChildren(const btTransform& t);
};

struct Body {
  Node* node = nullptr;
  RigidBody* rigid = nullptr;  // nullptr: the static body of one standalone collider
  std::unique_ptr<btRigidBody> object;
  std::unique_ptr<Compound> compound;  // rigid bodies only
  std::vector<ColliderImpl*> solids;   // in compound child order
  std::vector<ColliderImpl*> triggers;
  std::vector<WheelImpl*> wheels;
  btTransform centerOfMass = btTransform::getIdentity();  // the Bullet body's frame in the node's frame
  bool inWorld = false;
  bool massDirty = true;
  uint64_t poseVersion = ~0ull;
  uint64_t subtreeVersion = ~0ull;  // the node's subtreeVersion when the solids were last checked
  bool solidsDirty = true;          // a solid's size or centre changed since
  Vec3 nodeScale{1};
  int group = 0, mask = 0;

  bool dynamic() const { return rigid && !rigid->isKinematic(); }
  bool kinematic() const { return rigid && rigid->isKinematic(); }
  /// The node's frame in world space as the simulation has it.
  btTransform nodeFrame() const { return inWorld ? object->getWorldTransform() * centerOfMass.inverse() : nodeWorld(); }
  btTransform nodeWorld() const;
};

struct Dispatcher final : btCollisionDispatcher {
  explicit Dispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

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
  std::unordered_set<uint64_t> touching, touchingNext;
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

  // stepping
  void sync();
  void syncBody(Body& b);
  void writeBack();
  void collectContacts();
  void updateWheels(float dt);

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
  void measure(ColliderImpl& c);
  void placeTriggers(Body& b);
  void resetWheels(Body& b);
  ColliderImpl* colliderOf(const btCollisionObject* obj, int child) const;
};

/// Sum of the transform versions of `n` and its ancestors up to, not including, `stop` (nullptr: the root).
uint64_t chainVersion(const Node* n, const Node* stop);

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toHost(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toHost(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace host::physics::detail
