// Which pairs meet, and the trigger-enter and collision-enter hooks for the pairs that started touching.
#include "host/physics/detail/contact.h"

#include "host/physics/detail/world_impl.h"

namespace host::physics::detail {

namespace {
uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}
}  // namespace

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

}  // namespace host::physics::detail
