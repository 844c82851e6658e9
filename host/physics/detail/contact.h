#pragma once
// Internal: which pairs of Bullet objects meet (the broadphase filter and the dispatcher's narrow check). The pairs
// that started touching are reported by WorldImpl::collectContacts. Not for game code.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace host::physics::detail {

/// The pairs of colliders touching after a step, by pair key (two collider serials, never 0): an open-addressed
/// set that keeps its memory from step to step. A stroke lying along the ground touches it in thousands of pairs,
/// every step; a node-based set allocated and freed one node for each of them.
class PairSet {
 public:
  bool contains(uint64_t key) const;
  /// True when `key` was not in the set.
  bool insert(uint64_t key);
  void clear();
  size_t size() const { return m_count; }
  void swap(PairSet& other) noexcept {
    m_slots.swap(other.m_slots);
    std::swap(m_count, other.m_count);
  }

 private:
  size_t slotOf(uint64_t key) const;
  std::vector<uint64_t> m_slots;  // 0: empty; a power of two long, at most half full
  size_t m_count = 0;
};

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
