#include "host/physics/world.h"

#include <cmath>

#include "host/physics/detail/world_impl.h"

namespace host::physics {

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
  m_impl->syncHinges(dt);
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

WorldImpl* currentWorld() {
  PhysicsWorld* w = findSystem<PhysicsWorld>();
  return w ? &w->impl() : nullptr;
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
  for (HingeImpl* h : hinges) {
    detachHinge(*h);
    h->listed = false;
  }
  hinges.clear();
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

// ---- per step ---------------------------------------------------------------------------------------------------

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

}  // namespace detail
}  // namespace host::physics
