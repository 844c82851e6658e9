#pragma once
// Internal: what the physics world keeps for each collider (its box, its place in a body, its trigger object).
// Not for game code.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

#include "host/physics/collider.h"

namespace host::physics::detail {

struct Body;

struct ColliderImpl {
  Collider* self = nullptr;
  BoxCollider* box = nullptr;  // the only shape kind so far
  uint32_t serial = 0;         // stable identity for contact pairs
  Body* body = nullptr;        // nullptr while unbound
  int index = -1;              // child of the body's compound (solids) or slot in its triggers
  bool trigger = false;        // as bound
  bool pending = false;        // waits in the world's bind queue
  bool dirty = false;          // size or centre changed
  bool refused = false;        // its last measure was refused (logged once until it measures again)
  int layer = 0;
  uint64_t version = 0;                            // transform versions from the collider's node up to the body's node
  btTransform local = btTransform::getIdentity();  // in the body node's frame
  btVector3 halfExtents{0.5f, 0.5f, 0.5f};
  std::unique_ptr<btBoxShape> shape;
  std::unique_ptr<btCollisionObject> triggerObject;
};

}  // namespace host::physics::detail
