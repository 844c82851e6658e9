#include "host/physics/collider.h"

#include <cmath>

#include "host/physics/detail/world_impl.h"

namespace host::physics {

Collider::Collider() : m_impl(std::make_unique<detail::ColliderImpl>()) {
  addKindTags(kKindTag);
  m_impl->self = this;
  m_impl->box = dynamic_cast<BoxCollider*>(this);
}

Collider::~Collider() {
  if (m_impl->body || m_impl->pending)
    if (detail::WorldImpl* w = detail::currentWorld()) w->colliderDisabled(*this);
}

void Collider::onEnable() {
  // The box is known only once the derived part exists.
  m_impl->box = dynamic_cast<BoxCollider*>(this);
  if (!m_impl->box) return;
  if (detail::WorldImpl* w = detail::currentWorld()) w->queueCollider(*this);
}

void Collider::onDisable() {
  if (detail::WorldImpl* w = detail::currentWorld()) w->colliderDisabled(*this);
}

void Collider::setTrigger(bool on) {
  if (m_isTrigger == on) return;
  m_isTrigger = on;
  // A trigger is a separate object in the simulation: the collider joins again as the other kind.
  if (m_impl->body)
    if (detail::WorldImpl* w = detail::currentWorld()) {
      w->colliderDisabled(*this);
      w->queueCollider(*this);
    }
}

RigidBody* Collider::attachedRigidBody() const { return m_impl->body ? m_impl->body->rigid : nullptr; }

void Collider::shapeChanged() {
  const bool listed = m_impl->dirty;
  m_impl->dirty = true;
  if (m_impl->body && !listed && !m_impl->trigger) m_impl->body->resized.push_back(m_impl.get());
}

void BoxCollider::setSize(const Vec3& size) {
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z)) return;
  m_size = size;
  shapeChanged();
}

void BoxCollider::setCenter(const Vec3& center) {
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) return;
  m_center = center;
  shapeChanged();
}

}  // namespace host::physics
