// The physics world's bodies: one Bullet body per RigidBody (a compound of its colliders) or per standalone
// collider; how they enter and leave the simulation, their mass, and how they follow what code did to their nodes.
#include "host/physics/detail/body.h"

#include <algorithm>
#include <cmath>

#include "host/physics/detail/world_impl.h"

namespace host::physics::detail {

uint64_t chainVersion(const Node* n, const Node* stop) {
  uint64_t v = 0;
  for (; n && n != stop; n = n->parent()) v += n->transformVersion();
  return v;
}

void Compound::buildTree() {
  if (m_dynamicAabbTree) return;
  void* mem = btAlignedAlloc(sizeof(btDbvt), 16);
  m_dynamicAabbTree = new (mem) btDbvt();
  // Children go in by index (a stroke's blocks in the order they were laid, neighbours beside neighbours), then
  // the tree is rebuilt top down: of the orders tried this gives the shallowest tree and the fastest steps.
  for (int i = 0; i < m_children.size(); ++i) {
    btCompoundShapeChild& child = m_children[i];
    btVector3 lo, hi;
    child.m_childShape->getAabb(child.m_transform, lo, hi);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    size_t index = static_cast<size_t>(i);
    child.m_node = m_dynamicAabbTree->insert(bounds, reinterpret_cast<void*>(index));
  }
  m_dynamicAabbTree->optimizeTopDown();
}

void Compound::transformChildren(const btTransform& t) {
  const bool tree = hasTree();
  dropTree();
  for (int i = 0; i < m_children.size(); ++i) m_children[i].m_transform = t * m_children[i].m_transform;
  if (tree) buildTree();
  recalculateLocalAabb();
}

void Compound::dropTree() {
  if (!m_dynamicAabbTree) return;
  m_dynamicAabbTree->~btDbvt();
  btAlignedFree(m_dynamicAabbTree);
  m_dynamicAabbTree = nullptr;
  for (int i = 0; i < m_children.size(); ++i) m_children[i].m_node = nullptr;
}

btTransform Body::nodeWorld() const { return btTransform(toBt(node->rotation()), toBt(node->position())); }

RigidBody* WorldImpl::owningRigidBody(Node* n) const {
  for (; n; n = n->parent())
    for (auto& comp : n->components())
      if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->m_body) return rb;
  return nullptr;
}

Body* WorldImpl::createBody(Node* node, RigidBody* rigid) {
  auto b = std::make_unique<Body>();
  b->node = node;
  b->rigid = rigid;
  if (rigid) {
    node->setChangeList(&b->changes);
    b->compound = std::make_unique<Compound>();
    btRigidBody::btRigidBodyConstructionInfo ci(std::max(rigid->mass(), 1e-3f), nullptr, b->compound.get());
    b->object = std::make_unique<btRigidBody>(ci);
    b->object->setUserPointer(b.get());
    b->object->setUserIndex(kBodyObject);
  }
  bodies.push_back(std::move(b));
  return bodies.back().get();
}

void WorldImpl::destroyBody(Body* b) {
  removeFromWorld(*b);
  auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == b; });
  if (it != bodies.end()) bodies.erase(it);
}

void WorldImpl::rigidBodyEnabled(RigidBody& rb) {
  if (rb.m_body) return;
  rb.m_body = createBody(rb.node(), &rb);
  // Colliders and wheels below that now belong to this body leave their old owners and join it at the next sync.
  std::vector<Collider*> colliders;
  rb.node()->getComponentsInChildren<Collider>(colliders);
  for (Collider* c : colliders)
    if (owningRigidBody(c->node()) == &rb && c->impl().body) {
      unbind(c->impl());
      queueCollider(*c);
    }
  std::vector<WheelCollider*> wheels;
  rb.node()->getComponentsInChildren<WheelCollider>(wheels);
  for (WheelCollider* w : wheels)
    if (owningRigidBody(w->node()) == &rb && w->impl().body != rb.m_body) {
      unbindWheel(w->impl());
      queueWheel(*w);
    }
}

void WorldImpl::rigidBodyDisabled(RigidBody& rb) {
  Body* b = rb.m_body;
  if (!b) return;
  std::vector<ColliderImpl*> colliders = b->solids;
  colliders.insert(colliders.end(), b->triggers.begin(), b->triggers.end());
  std::vector<WheelImpl*> wheels = b->wheels;
  for (ColliderImpl* c : colliders) unbind(*c);
  for (WheelImpl* w : wheels) unbindWheel(*w);
  rb.m_body = nullptr;
  destroyBody(b);
  // What stays active joins the next body up, or stands alone.
  for (ColliderImpl* c : colliders)
    if (c->self->activeAndEnabled() && !c->self->destroyRequested()) queueCollider(*c->self);
  for (WheelImpl* w : wheels)
    if (w->self->activeAndEnabled() && !w->self->destroyRequested()) queueWheel(*w->self);
}

void WorldImpl::addToWorld(Body& b) {
  if (b.inWorld || !b.object || b.solids.empty() || !poseUsable(b)) return;
  btRigidBody& o = *b.object;
  int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.rigid) b.compound->dropTree();
  if (b.dynamic()) {
    // Mass first, tree after: moving the children about the centre of mass would build the tree a second time (a
    // released 2000-block stroke would pay for it twice in its release frame).
    updateMass(b);
    b.compound->buildTree();
  } else {
    o.setMassProps(0, kZero);
    flags |= b.rigid ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  }
  o.setCollisionFlags(flags);
  const btTransform t = b.nodeWorld() * b.centerOfMass;
  o.setWorldTransform(t);
  o.setInterpolationWorldTransform(t);
  o.setLinearVelocity(kZero);
  o.setAngularVelocity(kZero);
  o.setInterpolationLinearVelocity(kZero);
  o.setInterpolationAngularVelocity(kZero);
  o.clearForces();
  if (b.rigid) {
    o.setDamping(b.rigid->linearDamping(), b.rigid->angularDamping());
    o.setLinearFactor(toBt(b.rigid->linearFactor()));
    o.setAngularFactor(toBt(b.rigid->angularFactor()));
  }
  refreshFilter(b);
  world.addRigidBody(&o, b.group, b.mask);
  b.inWorld = true;
  if (b.kinematic()) o.forceActivationState(DISABLE_DEACTIVATION);
  if (b.dynamic()) {
    o.forceActivationState(ACTIVE_TAG);
    o.setDeactivationTime(0);
  }
  gravityChanged(b);
  b.poseVersion = chainVersion(b.node, nullptr);
  b.nodeScale = b.node->lossyScale();
  resetWheels(b);
  placeTriggers(b);
}

void WorldImpl::removeFromWorld(Body& b) {
  if (!b.inWorld) return;
  detachHingesOf(b);
  world.removeRigidBody(b.object.get());
  b.inWorld = false;
  resetWheels(b);
}

void WorldImpl::refreshFilter(Body& b) {
  const Layers& layers = owner.layers();
  int group = 0, mask = 0;
  for (ColliderImpl* c : b.solids) {
    group |= static_cast<int>(1u << c->layer);
    mask |= static_cast<int>(layers.collisionMask(c->layer));
  }
  if (group == b.group && mask == b.mask) return;
  b.group = group;
  b.mask = mask;
  if (!b.inWorld) return;
  btRigidBody& o = *b.object;
  const int activation = o.getActivationState();
  world.removeRigidBody(&o);
  world.addRigidBody(&o, group, mask);
  if (!b.rigid) return;
  o.forceActivationState(activation);
  gravityChanged(b);
}

void WorldImpl::motionChanged(Body& b) {
  // Re-adding gives Bullet the new kind of body (and starts it at rest).
  removeFromWorld(b);
  addToWorld(b);
}

void WorldImpl::gravityChanged(Body& b) {
  if (!b.inWorld || !b.rigid) return;
  btRigidBody& o = *b.object;
  if (b.dynamic() && b.rigid->useGravity()) {
    o.setFlags(o.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    o.setGravity(world.getGravity());
  } else {
    o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    o.setGravity(kZero);
  }
  if (b.dynamic()) o.activate(true);
}

void WorldImpl::updateMass(Body& b) {
  Compound& comp = *b.compound;
  const int n = comp.getNumChildShapes();
  b.massDirty = false;
  if (n == 0) return;
  const float mass = std::max(b.rigid->mass(), 1e-3f);
  // Uniform density: each box weighs its share of the volume.
  std::vector<btScalar> masses(n);
  double volume = 0;
  for (ColliderImpl* c : b.solids) volume += 8.0 * c->halfExtents.x() * c->halfExtents.y() * c->halfExtents.z();
  for (int i = 0; i < n; ++i) {
    const btVector3& h = b.solids[i]->halfExtents;
    masses[i] = volume > 0 ? static_cast<btScalar>(mass * (8.0 * h.x() * h.y() * h.z()) / volume) : mass / n;
  }
  btTransform principal;
  btVector3 inertia;
  comp.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
  // Children move into the frame of the centre of mass and principal axes, the body the other way, so the body
  // turns about its real centre of mass.
  b.compound->transformChildren(principal.inverse());
  b.centerOfMass = b.centerOfMass * principal;
  btRigidBody& o = *b.object;
  if (b.inWorld) {
    const btVector3 oldCom = o.getCenterOfMassPosition();
    const btTransform t = o.getWorldTransform() * principal;
    const btVector3 v = o.getVelocityInLocalPoint(t.getOrigin() - oldCom);
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
    o.setLinearVelocity(v);
    world.updateSingleAabb(&o);
  }
  o.setMassProps(mass, inertia);
  o.updateInertiaTensor();
}

// ---- per step ---------------------------------------------------------------------------------------------------

void WorldImpl::syncBody(Body& b) {
  const Vec3 scale = b.node->lossyScale();
  const bool scaleChanged = scale != b.nodeScale;
  b.nodeScale = scale;
  bool filterDirty = false, aabbDirty = false, shapeSwapped = false;
  const uint64_t pv = chainVersion(b.node, nullptr);
  const bool poseChanged = pv != b.poseVersion;

  syncSolids(b, scaleChanged, filterDirty, aabbDirty, shapeSwapped);
  syncTriggers(b, scaleChanged || (!b.rigid && poseChanged));
  if (aabbDirty) {
    b.compound->recalculateLocalAabb();
    if (shapeSwapped && b.inWorld)
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.object->getBroadphaseHandle(), &dispatcher);
  }
  if (filterDirty) refreshFilter(b);

  // The node moved by code: the body takes the pose, and a moving body loses what it had.
  if (poseChanged || scaleChanged) {
    b.poseVersion = pv;
    takeNodePose(b);
  } else if (aabbDirty && b.inWorld) {
    world.updateSingleAabb(b.object.get());
  }
  if (b.massDirty && b.dynamic() && b.inWorld) updateMass(b);
  placeTriggers(b);
  syncWheels(b);
}

void WorldImpl::syncSolids(Body& b, bool scaleChanged, bool& filterDirty, bool& aabbDirty, bool& shapeSwapped) {
  if (!b.rigid) {
    if (!b.solids.empty() && b.solids[0]->layer != b.solids[0]->self->node()->layer()) {
      b.solids[0]->layer = b.solids[0]->self->node()->layer();
      filterDirty = true;
    }
    return;
  }
  // Only the solids of the nodes that changed below the body's node (a block moved, a layer, a child came or went)
  // and the solids resized are looked at: a stroke being drawn costs the same per block at 2000 blocks as at 10, and
  // one at rest costs nothing here. A scaled body node changes every solid.
  if (scaleChanged) {
    b.changes.clear();
    b.resized.clear();
    for (ColliderImpl* c : b.solids) syncSolid(b, *c, true, filterDirty, aabbDirty, shapeSwapped);
    return;
  }
  for (size_t i = 0; i < b.resized.size(); ++i) syncSolid(b, *b.resized[i], false, filterDirty, aabbDirty, shapeSwapped);
  b.resized.clear();
  if (b.changes.empty()) return;
  b.changes.take(b.changedScratch);
  std::vector<Node*> stack;
  for (Node* changed : b.changedScratch) {
    stack.assign(1, changed);
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      for (const auto& comp : n->components())
        if (comp->kindTags() & kKindCollider) {
          ColliderImpl& c = static_cast<Collider*>(comp.get())->impl();
          if (c.body == &b && !c.trigger) syncSolid(b, c, false, filterDirty, aabbDirty, shapeSwapped);
        }
      // Below another body's node the colliders are that body's.
      for (const auto& child : n->children())
        if (!child->changeList()) stack.push_back(child.get());
    }
  }
}

void WorldImpl::syncSolid(Body& b, ColliderImpl& c, bool scaleChanged, bool& filterDirty, bool& aabbDirty,
                          bool& shapeSwapped) {
  Node* cn = c.self->node();
  if (cn->layer() != c.layer) {
    c.layer = cn->layer();
    filterDirty = true;
  }
  if (!c.dirty && !scaleChanged && chainVersion(cn, b.node) == c.version) return;
  c.dirty = false;
  btBoxShape* before = c.shape.get();
  if (!measure(c)) return;  // kept as it was: nothing non-finite goes into the compound
  const int i = c.index;
  if (c.shape.get() != before) {
    btCompoundShapeChild& child = b.compound->getChildList()[i];
    child.m_childShape = c.shape.get();
    child.m_childShapeType = c.shape->getShapeType();
    child.m_childMargin = c.shape->getMargin();
    shapeSwapped = true;
  }
  b.compound->updateChildTransform(i, b.centerOfMass.inverse() * c.local, false);
  aabbDirty = true;
  b.massDirty = true;
}

void WorldImpl::takeNodePose(Body& b) {
  if (!poseUsable(b)) return;
  b.refusedPose = false;
  if (!b.rigid && !b.solids.empty()) {
    // A static collider moved, turned or scaled by code: measured again, out of the world while its shape changes.
    ColliderImpl& c = *b.solids[0];
    const bool wasIn = b.inWorld;
    removeFromWorld(b);
    if (measure(c)) b.centerOfMass = c.local;
    b.object->setCollisionShape(c.shape.get());
    if (wasIn) addToWorld(b);
  }
  if (!b.inWorld) return;
  btRigidBody& o = *b.object;
  const btTransform t = b.nodeWorld() * b.centerOfMass;
  o.setWorldTransform(t);
  o.setInterpolationWorldTransform(t);
  if (b.rigid) {
    o.setLinearVelocity(kZero);
    o.setAngularVelocity(kZero);
    o.setInterpolationLinearVelocity(kZero);
    o.setInterpolationAngularVelocity(kZero);
    o.clearForces();
    if (b.dynamic()) o.activate(true);
    resetWheels(b);
  }
  world.updateSingleAabb(&o);
}

}  // namespace host::physics::detail
