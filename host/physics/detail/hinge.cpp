#include "host/physics/detail/hinge.h"

#include <algorithm>
#include <cmath>

#include "host/physics/detail/world_impl.h"
#include "host/physics/hinge_joint.h"

namespace host::physics {

HingeJoint::HingeJoint() : m_impl(std::make_unique<detail::HingeImpl>()) { m_impl->self = this; }

HingeJoint::~HingeJoint() {
  if (detail::WorldImpl* w = detail::currentWorld()) w->hingeDisabled(*m_impl);
}

void HingeJoint::onEnable() {
  if (detail::WorldImpl* w = detail::currentWorld()) w->hingeEnabled(*m_impl);
}

void HingeJoint::onDisable() {
  if (detail::WorldImpl* w = detail::currentWorld()) w->hingeDisabled(*m_impl);
}

float HingeJoint::angle() const {
  if (!m_impl->constraint) return 0;
  return glm::degrees(static_cast<float>(m_impl->constraint->getHingeAngle()));
}

bool HingeJoint::attached() const { return m_impl->constraint != nullptr; }

Vec3 HingeJoint::worldPivot() const {
  if (m_impl->framed) return detail::toHost(m_impl->worldFrame.getOrigin());
  return node()->transformPoint(anchor);
}

namespace detail {

namespace {
// A frame whose z axis is `axis` (unit), origin at `at`.
btTransform frameAlong(const btVector3& at, btVector3 axis) {
  if (axis.fuzzyZero()) axis = btVector3(0, 0, 1);
  axis.normalize();
  btVector3 x, y;
  btPlaneSpace1(axis, x, y);
  btMatrix3x3 basis(x.x(), y.x(), axis.x(), x.y(), y.y(), axis.y(), x.z(), y.z(), axis.z());
  return btTransform(basis, at);
}
}  // namespace

void WorldImpl::hingeEnabled(HingeImpl& h) {
  if (h.listed) return;
  h.listed = true;
  hinges.push_back(&h);
}

void WorldImpl::hingeDisabled(HingeImpl& h) {
  detachHinge(h);
  if (!h.listed) return;
  h.listed = false;
  hinges.erase(std::remove(hinges.begin(), hinges.end(), &h), hinges.end());
}

void WorldImpl::detachHinge(HingeImpl& h) {
  if (!h.constraint) return;
  world.removeConstraint(h.constraint.get());
  h.constraint.reset();
  h.on = nullptr;
}

void WorldImpl::detachHingesOf(const Body& b) {
  for (HingeImpl* h : hinges)
    if (h->on == b.object.get()) detachHinge(*h);
}

void WorldImpl::syncHinges(float dt) {
  for (HingeImpl* h : hinges) {
    HingeJoint& joint = *h->self;
    RigidBody* rb = owningRigidBody(joint.node());
    Body* b = rb ? rb->m_body : nullptr;
    const bool live = b && b->inWorld && b->dynamic() && joint.activeAndEnabled() && !joint.destroyRequested();
    if (!live || (h->constraint && h->on != b->object.get())) detachHinge(*h);
    if (!live) continue;
    if (!h->constraint) {
      // The pivot frame in the body's Bullet frame: the node's anchor (scaled as the node is) and axis, through the
      // body's centre of mass.
      const Vec3 scale = b->node->lossyScale();
      const btTransform inNode = frameAlong(toBt(joint.anchor * scale), toBt(joint.axis));
      const btTransform inBody = b->centerOfMass.inverse() * inNode;
      if (!h->framed) {
        h->worldFrame = b->object->getWorldTransform() * inBody;
        h->framed = true;
      }
      h->constraint = std::make_unique<btHingeConstraint>(*b->object, btTypedConstraint::getFixedBody(), inBody,
                                                          h->worldFrame, /*useReferenceFrameA=*/false);
      h->on = b->object.get();
      world.addConstraint(h->constraint.get(), /*disableCollisionsBetweenLinkedBodies=*/true);
    }
    btHingeConstraint& c = *h->constraint;
    if (joint.useLimits) {
      const float lo = std::min(joint.lowerAngle, joint.upperAngle), hi = std::max(joint.lowerAngle, joint.upperAngle);
      c.setLimit(glm::radians(lo), glm::radians(hi));
    } else {
      c.setLimit(1, -1);  // low above high: free
    }
    if (joint.motorTorque > 0 && std::isfinite(joint.motorTorque) && std::isfinite(joint.motorSpeed))
      c.enableAngularMotor(true, glm::radians(joint.motorSpeed), joint.motorTorque * dt);
    else
      c.enableMotor(false);
    b->object->activate(true);
  }
}

}  // namespace detail
}  // namespace host::physics
