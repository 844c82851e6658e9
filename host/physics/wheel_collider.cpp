#include "host/physics/wheel_collider.h"

#include "host/physics/detail/world_impl.h"

namespace host::physics {

using detail::toHost;

WheelCollider::WheelCollider() : m_impl(std::make_unique<detail::WheelImpl>()) { m_impl->self = this; }

WheelCollider::~WheelCollider() {
  if (m_impl->body || m_impl->pending)
    if (detail::WorldImpl* w = detail::currentWorld()) w->wheelDisabled(*this);
}

void WheelCollider::onEnable() {
  if (detail::WorldImpl* w = detail::currentWorld()) w->queueWheel(*this);
}

void WheelCollider::onDisable() {
  if (detail::WorldImpl* w = detail::currentWorld()) w->wheelDisabled(*this);
}

bool WheelCollider::isGrounded() const { return m_impl->wheel.state.grounded; }
Vec3 WheelCollider::contactPoint() const { return toHost(m_impl->wheel.state.point); }
Vec3 WheelCollider::contactNormal() const { return toHost(m_impl->wheel.state.normal); }
Node* WheelCollider::groundNode() const { return m_impl->groundNode.get(); }
float WheelCollider::compression() const { return m_impl->wheel.state.compression; }
float WheelCollider::suspensionForce() const { return m_impl->wheel.state.suspensionForce; }
float WheelCollider::rpm() const { return m_impl->wheel.state.rpm; }

RigidBody* WheelCollider::attachedRigidBody() const { return m_impl->body ? m_impl->body->rigid : nullptr; }

void WheelCollider::worldPose(Vec3& position, Quat& rotation) const {
  const detail::Body* b = m_impl->body;
  if (!b || !b->inWorld) {
    position = node()->transformPoint(center);
    rotation = node()->rotation();
    return;
  }
  const btTransform& t = b->object->getWorldTransform();
  const detail::WheelState& s = m_impl->wheel.state;
  const float hang = suspensionDistance - (s.grounded ? s.compression : 0.0f);
  const btVector3 up = b->nodeFrame().getBasis().getColumn(1);
  position = toHost(t * m_impl->wheel.mount - up * hang);
  rotation = b->node->rotation() * glm::angleAxis(s.spin, Vec3(1, 0, 0));
}

}  // namespace host::physics
