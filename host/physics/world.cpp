#include "host/physics/world.h"

#include <algorithm>
#include <cmath>

#include "host/core/log.h"
#include "host/physics/detail/body.h"

namespace host::physics {

namespace {
uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

const btVector3 kZero(0, 0, 0);
}  // namespace

// ---- PhysicsWorld ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(PhysicsSettings settings) : m_settings(std::move(settings)) {
  m_impl = std::make_unique<detail::WorldImpl>(*this);
}

PhysicsWorld::~PhysicsWorld() { m_impl.reset(); }

void PhysicsWorld::setGravity(const Vec3& g) {
  m_settings.gravity = g;
  m_impl->world.setGravity(detail::toBt(g));
  for (auto& b : m_impl->bodies) m_impl->gravityChanged(*b);
}

void PhysicsWorld::sync() { m_impl->sync(); }

void PhysicsWorld::step(float dt) {
  m_impl->sync();
  m_impl->world.stepSimulation(dt, 0);
  m_impl->writeBack();
  m_impl->collectContacts();
}

size_t PhysicsWorld::bodyCount() const {
  size_t n = 0;
  for (auto& b : m_impl->bodies) n += b->inWorld ? 1 : 0;
  return n;
}

namespace {
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, detail::WorldImpl& w, uint32_t mask, bool triggers)
      : ClosestRayResultCallback(from, to), m_world(w), m_mask(mask), m_triggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!m_triggers && !obj->hasContactResponse()) return false;
    return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & m_mask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    detail::ColliderImpl* c = m_world.colliderOf(r.m_collisionObject, child);
    // Children of one body may sit on different layers: the mask is checked per collider.
    if (!c || !((m_mask >> c->layer) & 1u)) return m_closestHitFraction;
    m_collider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  detail::WorldImpl& m_world;
  uint32_t m_mask;
  bool m_triggers;
  detail::ColliderImpl* m_collider = nullptr;
};
}  // namespace

bool PhysicsWorld::raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit, bool hitTriggers) {
  const float len = glm::length(ray.direction);
  if (!(len > 0) || !std::isfinite(len) || !(maxDistance > 0)) return false;
  m_impl->sync();
  const Vec3 dir = ray.direction / len;
  const btVector3 from = detail::toBt(ray.origin), to = detail::toBt(ray.origin + dir * maxDistance);
  RayCallback cb(from, to, *m_impl, layerMask, hitTriggers);
  m_impl->world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.m_collider) return false;
  hit.point = detail::toHost(cb.m_hitPointWorld);
  hit.normal = cb.m_hitNormalWorld.fuzzyZero() ? -dir : detail::toHost(cb.m_hitNormalWorld.normalized());
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.collider = cb.m_collider->self;
  hit.node = cb.m_collider->self->node();
  return true;
}

namespace detail {

uint64_t chainVersion(const Node* n, const Node* stop) {
  uint64_t v = 0;
  for (; n && n != stop; n = n->parent()) v += n->transformVersion();
  return v;
}

void Compound::buildTree() {
  if (m_dynamicAabbTree) return;
  void* mem = btAlignedAlloc(sizeof(btDbvt), 16);
  m_dynamicAabbTree = new (mem) btDbvt();
  // Children go in by bit-reversed index, so a stroke's neighbouring blocks do not pile up down one branch.
  const unsigned n = static_cast<unsigned>(m_children.size());
  unsigned bits = 0;
  while ((1u << bits) < n) ++bits;
  for (unsigned i = 0; i < (1u << bits); ++i) {
    unsigned r = 0;
    for (unsigned b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
    if (r >= n) continue;
    btCompoundShapeChild& child = m_children[static_cast<int>(r)];
    btVector3 lo, hi;
    child.m_childShape->getAabb(child.m_transform, lo, hi);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    size_t index = r;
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

namespace {
struct ObjectInfo {
  const Body* body = nullptr;
  bool trigger = false;
};

ObjectInfo infoOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kTriggerObject) {
    const auto* c = static_cast<const ColliderImpl*>(o->getUserPointer());
    return {c->body, true};
  }
  if (o->getUserIndex() == kBodyObject) return {static_cast<const Body*>(o->getUserPointer()), false};
  return {};
}
}  // namespace

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!btCollisionDispatcher::needsCollision(a, b)) return false;
  const ObjectInfo ia = infoOf(a), ib = infoOf(b);
  if (!ia.body || !ib.body) return true;
  if (ia.body == ib.body) return false;
  // Triggers report to anything with a rigid body; solid pairs need one moving side.
  if (ia.trigger || ib.trigger) return ia.body->rigid || ib.body->rigid;
  return ia.body->dynamic() || ib.body->dynamic();
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  const ObjectInfo ia = infoOf(static_cast<const btCollisionObject*>(a->m_clientObject));
  const ObjectInfo ib = infoOf(static_cast<const btCollisionObject*>(b->m_clientObject));
  if (!ia.body || !ib.body) return true;
  if (ia.body == ib.body) return false;
  // Static colliders never meet each other (a body's switches re-add it, so this holds for their lifetime).
  return ia.body->rigid || ib.body->rigid;
}

namespace {
// Wheels act at the start of every Bullet step, before the solver: their pushes and gravity then meet inside one
// step, so a car at rest reads zero velocity between steps.
void wheelsBeforeStep(btDynamicsWorld* w, btScalar dt) {
  static_cast<WorldImpl*>(w->getWorldUserInfo())->updateWheels(dt);
}
}  // namespace

// ---- WorldImpl: set-up ------------------------------------------------------------------------------------------

WorldImpl::WorldImpl(PhysicsWorld& o) : owner(o) {
  const PhysicsSettings& s = owner.settings();
  world.setGravity(toBt(s.gravity));
  world.getSolverInfo().m_numIterations = s.solverIterations;
  world.getSolverInfo().m_splitImpulse = 1;
  // Static colliders move only when code moves them; their boxes are refreshed then.
  world.setForceUpdateAllAabbs(false);
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setInternalTickCallback(&wheelsBeforeStep, this, /*isPreTick=*/true);
  const int probe = s.layers.nameToLayer(s.groundProbeLayer);
  probeGroup = probe >= 0 ? static_cast<int>(1u << probe) : 1;
  probeMask = probe >= 0 ? static_cast<int>(s.layers.collisionMask(probe)) : -1;
}

WorldImpl::~WorldImpl() {
  world.setInternalTickCallback(nullptr, nullptr, true);
  // Components outlive the world here: leave them unbound, so their later hooks find nothing to undo.
  for (auto& b : bodies) {
    for (ColliderImpl* c : b->triggers) {
      world.removeCollisionObject(c->triggerObject.get());
      c->triggerObject.reset();
    }
    for (ColliderImpl* c : b->solids) c->body = nullptr;
    for (ColliderImpl* c : b->triggers) c->body = nullptr;
    for (WheelImpl* w : b->wheels) w->body = nullptr;
    if (b->rigid) b->rigid->m_body = nullptr;
    if (b->inWorld) world.removeRigidBody(b->object.get());
    b->inWorld = false;
  }
  for (auto& w : pendingColliders)
    if (Collider* c = w.get()) c->impl().pending = false;
  for (auto& w : pendingWheels)
    if (WheelCollider* c = w.get()) c->impl().pending = false;
  bodies.clear();
}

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

// ---- colliders ----------------------------------------------------------------------------------------------------

void WorldImpl::measure(ColliderImpl& c) {
  Node* n = c.self->node();
  const Body& b = *c.body;
  const Vec3 half = glm::max(glm::abs(c.box->size() * n->lossyScale()) * 0.5f, Vec3(1e-3f));
  const Quat bodyRot = b.node->rotation();
  const Quat inv = glm::inverse(bodyRot);
  const Vec3 pos = inv * (n->transformPoint(c.box->center()) - b.node->position());
  const Quat rot = inv * n->rotation();
  c.local = btTransform(toBt(rot), toBt(pos));
  c.version = chainVersion(n, b.node);
  const btVector3 h = toBt(half);
  if (!c.shape || h != c.halfExtents) {
    c.halfExtents = h;
    c.shape = std::make_unique<btBoxShape>(h);  // thin boxes get a margin of a tenth of their thinnest side
  }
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
  c.trigger = c.self->isTrigger();
  c.layer = n->layer();
  c.dirty = false;
  c.serial = nextSerial++;
  c.shape.reset();
  measure(c);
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

// ---- wheels -----------------------------------------------------------------------------------------------------

void WorldImpl::queueWheel(WheelCollider& w) {
  WheelImpl& wi = w.impl();
  if (wi.body || wi.pending) return;
  wi.pending = true;
  pendingWheels.emplace_back(&w);
}

void WorldImpl::wheelDisabled(WheelCollider& w) {
  w.impl().pending = false;
  unbindWheel(w.impl());
}

void WorldImpl::bindWheel(WheelImpl& w) {
  w.pending = false;
  RigidBody* rb = owningRigidBody(w.self->node());
  if (!rb) {
    if (!w.warned)
      logWarning("wheel on \"" + w.self->node()->name() + "\" has no rigid body above it and does nothing");
    w.warned = true;
    return;
  }
  w.body = rb->m_body;
  w.body->wheels.push_back(&w);
  resetWheel(w.wheel.state);
}

void WorldImpl::unbindWheel(WheelImpl& w) {
  if (!w.body) return;
  std::erase(w.body->wheels, &w);
  w.body = nullptr;
  resetWheel(w.wheel.state);
  w.groundNode.reset();
}

void WorldImpl::resetWheels(Body& b) {
  for (WheelImpl* w : b.wheels) {
    resetWheel(w->wheel.state);
    w->groundNode.reset();
  }
}

void WorldImpl::updateWheels(float dt) {
  const btVector3 g = world.getGravity();
  std::vector<Wheel*> wheels;
  for (auto& bp : bodies) {
    Body& b = *bp;
    if (b.wheels.empty()) continue;
    if (!b.inWorld || !b.dynamic()) {
      resetWheels(b);
      continue;
    }
    btRigidBody& o = *b.object;
    bool driving = false;
    for (WheelImpl* w : b.wheels) driving |= w->wheel.params.motorTorque != 0;
    if (!o.isActive()) {
      if (!driving) continue;
      o.activate();
    }
    wheels.clear();
    for (WheelImpl* w : b.wheels) wheels.push_back(&w->wheel);
    stepWheels(world, o, b.nodeFrame().getBasis(), wheels.data(), wheels.size(), dt, b.rigid->useGravity() ? g : kZero,
               probeGroup);
    for (WheelImpl* w : b.wheels) {
      ColliderImpl* c =
          w->wheel.state.grounded ? colliderOf(w->wheel.state.ground, w->wheel.state.groundChild) : nullptr;
      w->groundNode = c ? c->self->node() : nullptr;
    }
  }
}

// ---- rigid bodies -----------------------------------------------------------------------------------------------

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
  if (b.inWorld || !b.object || b.solids.empty()) return;
  btRigidBody& o = *b.object;
  int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.rigid) {
    if (b.dynamic())
      b.compound->buildTree();
    else
      b.compound->dropTree();
  }
  if (b.dynamic()) {
    updateMass(b);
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

void WorldImpl::placeTriggers(Body& b) {
  if (b.triggers.empty()) return;
  const btTransform frame = b.nodeFrame();
  for (ColliderImpl* c : b.triggers) {
    c->triggerObject->setWorldTransform(frame * c->local);
    world.updateSingleAabb(c->triggerObject.get());
  }
}

void WorldImpl::syncBody(Body& b) {
  Node* n = b.node;
  const Layers& layers = owner.layers();
  const Vec3 scale = n->lossyScale();
  const bool scaleChanged = scale != b.nodeScale;
  b.nodeScale = scale;
  bool filterDirty = false, aabbDirty = false, shapeSwapped = false;
  const uint64_t pv = chainVersion(n, nullptr);
  const bool poseChanged = pv != b.poseVersion;

  // The solids are looked at only when something below the body's node changed (a block moved, a layer, a child
  // came or went), a solid was resized or the node was scaled: a long stroke at rest costs nothing here.
  const uint64_t subtree = n->subtreeVersion();
  if (b.rigid && (subtree != b.subtreeVersion || b.solidsDirty || scaleChanged)) {
    b.subtreeVersion = subtree;
    b.solidsDirty = false;
    for (size_t i = 0; i < b.solids.size(); ++i) {
      ColliderImpl& c = *b.solids[i];
      Node* cn = c.self->node();
      if (cn->layer() != c.layer) {
        c.layer = cn->layer();
        filterDirty = true;
      }
      if (!c.dirty && !scaleChanged && chainVersion(cn, n) == c.version) continue;
      c.dirty = false;
      btBoxShape* before = c.shape.get();
      measure(c);
      if (c.shape.get() != before) {
        btCompoundShapeChild& child = b.compound->getChildList()[static_cast<int>(i)];
        child.m_childShape = c.shape.get();
        child.m_childShapeType = c.shape->getShapeType();
        child.m_childMargin = c.shape->getMargin();
        shapeSwapped = true;
      }
      b.compound->updateChildTransform(static_cast<int>(i), b.centerOfMass.inverse() * c.local, false);
      aabbDirty = true;
      b.massDirty = true;
    }
  } else if (!b.rigid && !b.solids.empty() && b.solids[0]->layer != b.solids[0]->self->node()->layer()) {
    b.solids[0]->layer = b.solids[0]->self->node()->layer();
    filterDirty = true;
  }
  for (ColliderImpl* c : b.triggers) {
    Node* cn = c->self->node();
    const bool layerChanged = cn->layer() != c->layer;
    const bool moved = c->dirty || scaleChanged || chainVersion(cn, n) != c->version || (!b.rigid && poseChanged);
    if (!layerChanged && !moved) continue;
    c->dirty = false;
    if (moved) {
      btBoxShape* before = c->shape.get();
      measure(*c);
      if (c->shape.get() != before) {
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
  if (aabbDirty) {
    b.compound->recalculateLocalAabb();
    if (shapeSwapped && b.inWorld)
      broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.object->getBroadphaseHandle(), &dispatcher);
  }
  if (filterDirty) refreshFilter(b);

  // The node moved by code: the body takes the pose, and a moving body loses what it had.
  if (poseChanged || scaleChanged) {
    b.poseVersion = pv;
    if (!b.rigid && !b.solids.empty()) {
      // A static collider moved, turned or scaled by code: measured again, out of the world while its shape changes.
      ColliderImpl& c = *b.solids[0];
      const bool wasIn = b.inWorld;
      removeFromWorld(b);
      measure(c);
      b.centerOfMass = c.local;
      b.object->setCollisionShape(c.shape.get());
      if (wasIn) addToWorld(b);
    }
    if (b.inWorld) {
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
  } else if (aabbDirty && b.inWorld) {
    world.updateSingleAabb(b.object.get());
  }
  if (b.massDirty && b.dynamic() && b.inWorld) updateMass(b);
  placeTriggers(b);

  if (!b.wheels.empty() && b.inWorld) {
    const btTransform toBody = b.object->getWorldTransform().inverse();
    for (WheelImpl* w : b.wheels) {
      const WheelCollider& wc = *w->self;
      WheelParams& p = w->wheel.params;
      p.radius = wc.radius;
      p.suspensionDistance = wc.suspensionDistance;
      p.spring = wc.spring;
      p.damper = wc.damper;
      p.maxSuspensionForce = wc.maxSuspensionForce;
      p.forwardFriction = wc.forwardFriction;
      p.sidewaysFriction = wc.sidewaysFriction;
      p.rollInfluence = wc.rollInfluence;
      p.rollingResistance = wc.rollingResistance;
      p.motorMaxSpeed = wc.motorMaxSpeed;
      p.motorTorque = std::isfinite(wc.motorTorque) ? wc.motorTorque : 0.0f;
      p.brakeTorque = std::isfinite(wc.brakeTorque) ? wc.brakeTorque : 3.0e38f;
      p.groundMask = wc.groundMask ? static_cast<int>(wc.groundMask) : probeMask;
      // The mount as the nodes have it, in the body's own frame (node and body agree after the pose check above).
      w->wheel.mount = toBody * toBt(wc.node()->transformPoint(wc.center));
    }
  }
}

void WorldImpl::sync() {
  if (!pendingColliders.empty()) {
    auto pending = std::move(pendingColliders);
    pendingColliders.clear();
    for (auto& w : pending)
      if (Collider* c = w.get(); c && c->impl().pending) {
        if (c->activeAndEnabled() && !c->destroyRequested())
          bind(c->impl());
        else
          c->impl().pending = false;
      }
  }
  if (!pendingWheels.empty()) {
    auto pending = std::move(pendingWheels);
    pendingWheels.clear();
    for (auto& w : pending)
      if (WheelCollider* c = w.get(); c && c->impl().pending) {
        if (c->activeAndEnabled() && !c->destroyRequested())
          bindWheel(c->impl());
        else
          c->impl().pending = false;
      }
  }
  for (auto& b : bodies) syncBody(*b);
}

void WorldImpl::writeBack() {
  for (auto& bp : bodies) {
    Body& b = *bp;
    if (!b.inWorld || !b.dynamic() || !b.object->isActive()) continue;
    const btTransform f = b.object->getWorldTransform() * b.centerOfMass.inverse();
    b.node->setPosition(toHost(f.getOrigin()));
    b.node->setRotation(toHost(f.getRotation()));
    b.poseVersion = chainVersion(b.node, nullptr);
    placeTriggers(b);
  }
}

namespace {
struct ContactEvent {
  Weak<Collider> a, b;
  Vec3 point{0};
  Vec3 normal{0};  // from b towards a
  bool trigger = false;
};

template <class Fn>
void notifyNode(Node* n, Fn&& fn) {
  std::vector<Weak<Component>> comps;
  comps.reserve(n->components().size());
  for (auto& c : n->components()) comps.emplace_back(c.get());
  for (auto& w : comps)
    if (Component* c = w.get(); c && c->activeAndEnabled() && !c->destroyRequested()) fn(*c);
}
}  // namespace

void WorldImpl::collectContacts() {
  std::vector<ContactEvent> events;
  touchingNext.clear();
  const Layers& layers = owner.layers();
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      ColliderImpl* ca = colliderOf(m->getBody0(), pt.m_index0);
      ColliderImpl* cb = colliderOf(m->getBody1(), pt.m_index1);
      if (!ca || !cb || ca->body == cb->body || !layers.collides(ca->layer, cb->layer)) continue;
      const uint64_t key = pairKey(ca->serial, cb->serial);
      const bool was = touching.count(key) != 0;
      // A pair starts touching at a real overlap; it keeps touching while its contact lasts.
      if (!was && pt.getDistance() >= 0) continue;
      if (!touchingNext.insert(key).second || was) continue;
      events.push_back({ca->self, cb->self, toHost(pt.getPositionWorldOnB()), toHost(pt.m_normalWorldOnB),
                        ca->trigger || cb->trigger});
    }
  }
  std::swap(touching, touchingNext);
  for (ContactEvent& e : events) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) continue;
    if (e.trigger) {
      notifyNode(a->node(), [&](Component& c) {
        if (Collider* other = e.b.get()) c.onTriggerEnter(*other);
      });
      if ((a = e.a.get()) && (b = e.b.get()))
        notifyNode(b->node(), [&](Component& c) {
          if (Collider* other = e.a.get()) c.onTriggerEnter(*other);
        });
      continue;
    }
    Collision toA{e.b.get(), b->node(), e.point, e.normal};
    Collision toB{e.a.get(), a->node(), e.point, -e.normal};
    notifyNode(a->node(), [&](Component& c) { c.onCollisionEnter(toA); });
    if ((b = e.b.get())) notifyNode(b->node(), [&](Component& c) { c.onCollisionEnter(toB); });
  }
}

}  // namespace detail
}  // namespace host::physics
