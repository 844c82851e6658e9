#pragma once
// Internal: the bodies the physics world keeps on Bullet (one per RigidBody, or one per standalone collider), and
// the conversions between host and Bullet types. Not for game code.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/node.h"
#include "host/physics/rigid_body.h"

namespace host::physics::detail {

struct ColliderImpl;
struct WheelImpl;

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
  bool refusedPose = false;  // the node's pose was last refused (logged once until it is usable again)
  uint64_t poseVersion = ~0ull;
  ChangeList changes;                   // nodes below that changed since the solids were last looked at
  std::vector<ColliderImpl*> resized;   // solids whose size or centre changed since
  std::vector<Node*> changedScratch;
  Vec3 nodeScale{1};
  int group = 0, mask = 0;

  Body() = default;
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;
  ~Body() {
    if (node && node->changeList() == &changes) node->setChangeList(nullptr);
  }

  bool dynamic() const { return rigid && !rigid->isKinematic(); }
  bool kinematic() const { return rigid && rigid->isKinematic(); }
  /// The node's frame in world space as the simulation has it.
  btTransform nodeFrame() const { return inWorld ? object->getWorldTransform() * centerOfMass.inverse() : nodeWorld(); }
  btTransform nodeWorld() const;
};

/// Sum of the transform versions of `n` and its ancestors up to, not including, `stop` (nullptr: the root).
uint64_t chainVersion(const Node* n, const Node* stop);

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toHost(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toHost(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline const btVector3 kZero(0, 0, 0);

}  // namespace host::physics::detail
