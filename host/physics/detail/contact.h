#pragma once
// Internal: which pairs of Bullet objects meet (the broadphase filter and the dispatcher's narrow check). The pairs
// that started touching are reported by WorldImpl::collectContacts. Not for game code.

#include <btBulletDynamicsCommon.h>

namespace host::physics::detail {

/// What a btCollisionObject's user index says its user pointer is.
enum ObjectKind : int { kBodyObject = 1, kTriggerObject = 2 };

struct Dispatcher final : btCollisionDispatcher {
  explicit Dispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

}  // namespace host::physics::detail
