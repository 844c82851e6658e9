// Which pairs meet, and the trigger-enter and collision-enter hooks for the pairs that started touching.
#include "host/physics/detail/contact.h"

#include <algorithm>

#include "host/physics/detail/world_impl.h"

namespace host::physics::detail {

namespace {
uint64_t pairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}
}  // namespace

size_t PairSet::slotOf(uint64_t key) const {
  const size_t mask = m_slots.size() - 1;
  size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (m_slots[i] != 0 && m_slots[i] != key) i = (i + 1) & mask;
  return i;
}

bool PairSet::contains(uint64_t key) const { return m_count != 0 && m_slots[slotOf(key)] == key; }

bool PairSet::insert(uint64_t key) {
  if ((m_count + 1) * 2 > m_slots.size()) {
    std::vector<uint64_t> old(std::max<size_t>(64, m_slots.size() * 2), 0);
    old.swap(m_slots);
    for (uint64_t k : old)
      if (k != 0) m_slots[slotOf(k)] = k;
  }
  uint64_t& slot = m_slots[slotOf(key)];
  if (slot == key) return false;
  slot = key;
  ++m_count;
  return true;
}

void PairSet::clear() {
  // Far fewer pairs than room (a long stroke gone): give the room back rather than wipe it every step.
  if (m_slots.size() > 64 && m_count * 8 < m_slots.size())
    m_slots.assign(std::max<size_t>(64, m_slots.size() / 4), 0);
  else
    std::fill(m_slots.begin(), m_slots.end(), 0);
  m_count = 0;
}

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
    // The points of a manifold mostly share one pair of children (a compound's child pairs each have their own
    // manifold): the pair is looked up again only when a point names other children.
    int index0 = -2, index1 = -2;
    ColliderImpl *ca = nullptr, *cb = nullptr;
    uint64_t key = 0;
    bool was = false, counted = false;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.m_index0 != index0 || pt.m_index1 != index1) {
        index0 = pt.m_index0;
        index1 = pt.m_index1;
        ca = colliderOf(m->getBody0(), index0);
        cb = colliderOf(m->getBody1(), index1);
        key = 0;
        counted = false;
        if (ca && cb && ca->body != cb->body && layers.collides(ca->layer, cb->layer)) {
          key = pairKey(ca->serial, cb->serial);
          was = touching.contains(key);
        }
      }
      // A pair starts touching at a real overlap; it keeps touching while its contact lasts.
      if (key == 0 || counted || (!was && pt.getDistance() >= 0)) continue;
      counted = true;
      if (!touchingNext.insert(key) || was) continue;
      events.push_back({ca->self, cb->self, toHost(pt.getPositionWorldOnB()), toHost(pt.m_normalWorldOnB),
                        ca->trigger || cb->trigger});
    }
  }
  touching.swap(touchingNext);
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
