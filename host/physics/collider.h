#pragma once
// Colliders: the shapes bodies are made of. A collider joins the nearest RigidBody on its node or above it; without
// one it is a static body of its own (see world.h).

#include <cstdint>
#include <memory>

#include "host/core/component.h"
#include "host/core/math.h"

namespace host::physics {

class RigidBody;

namespace detail {
struct Body;
struct ColliderImpl;
struct WorldImpl;
}  // namespace detail

/// Component::kindTags bit of every collider: the physics sync finds the colliders of a changed node without RTTI.
inline constexpr uint32_t kKindCollider = 1u << 8;

class Collider : public Component {
 public:
  static constexpr uint32_t kKindTag = kKindCollider;
  ~Collider() override;

  /// A trigger reports what enters it and pushes nothing.
  bool isTrigger() const { return m_isTrigger; }
  void setTrigger(bool on);

  /// The body this collider is part of now (nullptr for a static collider or one not in the simulation).
  RigidBody* attachedRigidBody() const;

  void onEnable() override;
  void onDisable() override;

  /// Internal.
  detail::ColliderImpl& impl() const { return *m_impl; }

 protected:
  Collider();
  /// The shape changed: the world rebuilds it before the next step or query.
  void shapeChanged();

 private:
  friend struct detail::WorldImpl;
  std::unique_ptr<detail::ColliderImpl> m_impl;
  bool m_isTrigger = false;
};

/// A box: `size` metres along the node's axes before the node's scale, centred on `center` (node space).
class BoxCollider : public Collider {
 public:
  const Vec3& size() const { return m_size; }
  void setSize(const Vec3& size);
  const Vec3& center() const { return m_center; }
  void setCenter(const Vec3& center);

 private:
  Vec3 m_size{1};
  Vec3 m_center{0};
};

}  // namespace host::physics
