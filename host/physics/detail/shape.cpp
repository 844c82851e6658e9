// The physics world's colliders: measured into boxes, bound into their bodies (compound children or trigger
// objects) and unbound again, and found back from what Bullet reports.
#include "host/physics/detail/shape.h"

#include "host/physics/detail/world_impl.h"

#include <cmath>

#include "host/core/log.h"

namespace host::physics::detail {

namespace {

bool finiteWithin(const Vec3& v, float limit) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= limit &&
         std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

// A turn Bullet can use: finite and of unit length (a zero or NaN quaternion from a direction of no length is not).
bool usableTurn(const Quat& q) {
  const float len = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
  return std::isfinite(len) && std::fabs(len - 1.0f) < 1e-2f;
}

}  // namespace

bool WorldImpl::poseUsable(Body& b) {
  const Node* n = b.node;
  if (finiteWithin(n->position(), kWorldExtent) && usableTurn(n->rotation())) return true;
  if (!b.refusedPose)
    logError("physics: the body of \"" + n->name() + "\" is not finite or lies beyond " +
             std::to_string(int(kWorldExtent)) + " units; Bullet keeps its last pose");
  b.refusedPose = true;
  return false;
}

bool WorldImpl::measure(ColliderImpl& c) {
  Node* n = c.self->node();
  const Body& b = *c.body;
  const Vec3 half = glm::max(glm::abs(c.box->size() * n->lossyScale()) * 0.5f, Vec3(1e-3f));
  const Quat bodyRot = b.node->rotation();
  const Quat inv = glm::inverse(bodyRot);
  const Vec3 pos = inv * (n->transformPoint(c.box->center()) - b.node->position());
  const Quat rot = inv * n->rotation();
  if (!finiteWithin(half, kWorldExtent) || !finiteWithin(pos, 2 * kWorldExtent) ||
      !finiteWithin(n->position(), kWorldExtent) || !usableTurn(rot) || !usableTurn(n->rotation())) {
    if (!c.refused)
      logError("physics: the collider of \"" + n->name() + "\" is not finite, has no turn or lies beyond " +
               std::to_string(int(kWorldExtent)) + " units; it is left out");
    c.refused = true;
    return false;
  }
  c.refused = false;
  c.local = btTransform(toBt(rot), toBt(pos));
  c.version = chainVersion(n, b.node);
  const btVector3 h = toBt(half);
  if (!c.shape || h != c.halfExtents) {
    c.halfExtents = h;
    c.shape = std::make_unique<btBoxShape>(h);  // thin boxes get a margin of a tenth of their thinnest side
  }
  return true;
}

void WorldImpl::queueCollider(Collider& c) {
  ColliderImpl& ci = c.impl();
  if (ci.body || ci.pending) return;
  ci.pending = true;
  pendingColliders.emplace_back(&c);
}

void WorldImpl::colliderDisabled(Collider& c) {
  ColliderImpl& ci = c.impl();
  ci.pending = false;
  unbind(ci);
}

void WorldImpl::bind(ColliderImpl& c) {
  c.pending = false;
  Node* n = c.self->node();
  RigidBody* rb = owningRigidBody(n);
  Body* b = rb ? rb->m_body : createBody(n, nullptr);
  c.body = b;
  c.shape.reset();
  if (!measure(c)) {
    // Never bound: nothing of it reaches Bullet. Binding again (re-enabling it) measures again.
    c.body = nullptr;
    if (!rb) destroyBody(b);
    return;
  }
  c.trigger = c.self->isTrigger();
  c.layer = n->layer();
  c.dirty = false;
  c.serial = nextSerial++;
  const Layers& layers = owner.layers();
  if (c.trigger) {
    c.triggerObject = std::make_unique<btCollisionObject>();
    c.triggerObject->setCollisionShape(c.shape.get());
    c.triggerObject->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                       btCollisionObject::CF_KINEMATIC_OBJECT);
    c.triggerObject->setActivationState(DISABLE_DEACTIVATION);
    c.triggerObject->setUserPointer(&c);
    c.triggerObject->setUserIndex(kTriggerObject);
    c.index = static_cast<int>(b->triggers.size());
    b->triggers.push_back(&c);
    c.triggerObject->setWorldTransform(b->nodeFrame() * c.local);
    world.addCollisionObject(c.triggerObject.get(), static_cast<int>(1u << c.layer),
                             static_cast<int>(layers.collisionMask(c.layer)));
    return;
  }
  c.index = static_cast<int>(b->solids.size());
  b->solids.push_back(&c);
  if (b->rigid) {
    b->compound->addChildShape(b->centerOfMass.inverse() * c.local, c.shape.get());
    b->massDirty = true;
    if (!b->inWorld) {
      addToWorld(*b);
    } else {
      // Growing the body's filter needs only the new block's layer (a stroke grows block by block).
      const int group = b->group | static_cast<int>(1u << c.layer);
      const int mask = b->mask | static_cast<int>(layers.collisionMask(c.layer));
      if (group != b->group || mask != b->mask) refreshFilter(*b);
      world.updateSingleAabb(b->object.get());
    }
    return;
  }
  // A standalone collider: a static body of its own.
  b->centerOfMass = c.local;
  btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, c.shape.get());
  b->object = std::make_unique<btRigidBody>(ci);
  b->object->setUserPointer(b);
  b->object->setUserIndex(kBodyObject);
  addToWorld(*b);
}

void WorldImpl::unbind(ColliderImpl& c) {
  Body* b = c.body;
  if (!b) return;
  if (c.trigger) {
    world.removeCollisionObject(c.triggerObject.get());
    c.triggerObject.reset();
    b->triggers[c.index] = b->triggers.back();
    b->triggers[c.index]->index = c.index;
    b->triggers.pop_back();
  } else if (b->rigid) {
    if (c.dirty) std::erase(b->resized, &c);
    if (b->inWorld)
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b->object->getBroadphaseHandle(), &dispatcher);
    // The compound moves its last child into the freed slot; the list follows.
    b->compound->removeChildShapeByIndex(c.index);
    b->solids[c.index] = b->solids.back();
    b->solids[c.index]->index = c.index;
    b->solids.pop_back();
    // The compound's bounds stay as they were (too large is safe): a stroke destroyed block by block stays linear.
    b->massDirty = true;
    if (b->solids.empty()) {
      removeFromWorld(*b);
    } else if (b->inWorld) {
      refreshFilter(*b);
      world.updateSingleAabb(b->object.get());
    }
  }
  c.body = nullptr;
  c.index = -1;
  if (!b->rigid) destroyBody(b);  // a static body holds exactly one collider
}

ColliderImpl* WorldImpl::colliderOf(const btCollisionObject* obj, int child) const {
  if (!obj) return nullptr;
  if (obj->getUserIndex() == kTriggerObject) return static_cast<ColliderImpl*>(obj->getUserPointer());
  if (obj->getUserIndex() != kBodyObject) return nullptr;
  const Body* b = static_cast<const Body*>(obj->getUserPointer());
  if (b->solids.empty()) return nullptr;
  if (b->rigid && child >= 0 && child < static_cast<int>(b->solids.size())) return b->solids[child];
  return b->solids.size() == 1 ? b->solids[0] : nullptr;
}

void WorldImpl::placeTriggers(Body& b) {
  if (b.triggers.empty()) return;
  const btTransform frame = b.nodeFrame();
  for (ColliderImpl* c : b.triggers) {
    c->triggerObject->setWorldTransform(frame * c->local);
    world.updateSingleAabb(c->triggerObject.get());
  }
}

void WorldImpl::syncTriggers(Body& b, bool bodyMoved) {
  Node* n = b.node;
  const Layers& layers = owner.layers();
  for (ColliderImpl* c : b.triggers) {
    Node* cn = c->self->node();
    const bool layerChanged = cn->layer() != c->layer;
    const bool moved = c->dirty || bodyMoved || chainVersion(cn, n) != c->version;
    if (!layerChanged && !moved) continue;
    c->dirty = false;
    if (moved) {
      btBoxShape* before = c->shape.get();
      if (measure(*c) && c->shape.get() != before) {
        c->triggerObject->setCollisionShape(c->shape.get());
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(c->triggerObject->getBroadphaseHandle(), &dispatcher);
      }
    }
    if (layerChanged) {
      c->layer = cn->layer();
      world.removeCollisionObject(c->triggerObject.get());
      world.addCollisionObject(c->triggerObject.get(), static_cast<int>(1u << c->layer),
                               static_cast<int>(layers.collisionMask(c->layer)));
    }
  }
}

}  // namespace host::physics::detail
