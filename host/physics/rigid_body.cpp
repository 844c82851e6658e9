#include "host/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

#include "host/core/log.h"
#include "host/core/node.h"
#include "host/physics/detail/world_impl.h"

namespace host::physics {

using detail::toBt;
using detail::toHost;

namespace {
/// The Bullet body while it simulates as a dynamic body, after taking any pose code gave the node.
btRigidBody* liveDynamic(detail::Body* b) {
  if (!b || !b->inWorld || !b->dynamic()) return nullptr;
  if (detail::WorldImpl* w = detail::currentWorld()) w->syncBody(*b);
  return b->inWorld ? b->object.get() : nullptr;
}
}  // namespace

RigidBody::~RigidBody() {
  if (m_body)
    if (detail::WorldImpl* w = detail::currentWorld()) w->rigidBodyDisabled(*this);
}

void RigidBody::onEnable() {
  if (detail::WorldImpl* w = detail::currentWorld()) w->rigidBodyEnabled(*this);
}

void RigidBody::onDisable() {
  if (detail::WorldImpl* w = detail::currentWorld()) w->rigidBodyDisabled(*this);
}

void RigidBody::setMass(float kg) {
  if (!(kg > 0) || !std::isfinite(kg)) return;
  m_mass = kg;
  if (m_body) m_body->massDirty = true;
}

void RigidBody::setKinematic(bool on) {
  if (m_kinematic == on) return;
  m_kinematic = on;
  if (m_body)
    if (detail::WorldImpl* w = detail::currentWorld()) w->motionChanged(*m_body);
}

void RigidBody::setUseGravity(bool on) {
  if (m_useGravity == on) return;
  m_useGravity = on;
  if (m_body)
    if (detail::WorldImpl* w = detail::currentWorld()) w->gravityChanged(*m_body);
}

void RigidBody::setDamping(float linear, float angular) {
  m_linearDamping = std::clamp(std::isfinite(linear) ? linear : 0.0f, 0.0f, 1.0f);
  m_angularDamping = std::clamp(std::isfinite(angular) ? angular : 0.0f, 0.0f, 1.0f);
  if (m_body && m_body->object) m_body->object->setDamping(m_linearDamping, m_angularDamping);
}

namespace {
Vec3 clampedFactor(const Vec3& f) {
  auto one = [](float v) { return std::clamp(std::isfinite(v) ? v : 1.0f, 0.0f, 1.0f); };
  return {one(f.x), one(f.y), one(f.z)};
}
}  // namespace

void RigidBody::setLinearFactor(const Vec3& f) {
  m_linearFactor = clampedFactor(f);
  if (m_body && m_body->object) {
    btRigidBody& o = *m_body->object;
    o.setLinearFactor(toBt(m_linearFactor));
    // What is locked now stops now: no motion left over along a locked axis.
    if (m_body->inWorld && m_body->dynamic()) o.setLinearVelocity(o.getLinearVelocity() * toBt(m_linearFactor));
  }
}

void RigidBody::setAngularFactor(const Vec3& f) {
  m_angularFactor = clampedFactor(f);
  if (m_body && m_body->object) {
    btRigidBody& o = *m_body->object;
    o.setAngularFactor(toBt(m_angularFactor));
    if (m_body->inWorld && m_body->dynamic()) o.setAngularVelocity(o.getAngularVelocity() * toBt(m_angularFactor));
  }
}

Vec3 RigidBody::velocity() const {
  return m_body && m_body->inWorld && m_body->dynamic() ? toHost(m_body->object->getLinearVelocity()) : Vec3(0);
}

Vec3 RigidBody::angularVelocity() const {
  return m_body && m_body->inWorld && m_body->dynamic() ? toHost(m_body->object->getAngularVelocity()) : Vec3(0);
}

namespace {
// A velocity or force Bullet may take; anything else is refused with a logged error.
bool usableMotion(const Vec3& v, const char* what, const Node* n) {
  const float limit = kWorldExtent;
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= limit &&
      std::fabs(v.y) <= limit && std::fabs(v.z) <= limit)
    return true;
  logError(std::string("physics: ") + what + " of \"" + (n ? n->name() : std::string()) +
           "\" is not finite or past " + std::to_string(int(limit)) + "; refused");
  return false;
}
}  // namespace

void RigidBody::setVelocity(const Vec3& v) {
  if (!usableMotion(v, "a velocity", node())) return;
  if (btRigidBody* o = liveDynamic(m_body)) {
    o->setLinearVelocity(toBt(v * m_linearFactor));  // nothing moves along a locked axis
    o->activate(true);
  }
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  if (!usableMotion(w, "an angular velocity", node())) return;
  if (btRigidBody* o = liveDynamic(m_body)) {
    o->setAngularVelocity(toBt(w * m_angularFactor));
    o->activate(true);
  }
}

void RigidBody::addForce(const Vec3& force) {
  if (!usableMotion(force, "a force", node())) return;
  if (btRigidBody* o = liveDynamic(m_body)) {
    o->applyCentralForce(toBt(force));
    o->activate(true);
  }
}

void RigidBody::addImpulse(const Vec3& impulse) {
  if (btRigidBody* o = liveDynamic(m_body)) {
    o->applyCentralImpulse(toBt(impulse));
    o->activate(true);
  }
}

Vec3 RigidBody::worldCenterOfMass() const {
  if (m_body && m_body->inWorld) return toHost(m_body->object->getCenterOfMassPosition());
  return node() ? node()->position() : Vec3(0);
}

bool RigidBody::simulating() const { return m_body && m_body->inWorld; }

bool RigidBody::sleeping() const {
  return m_body && m_body->inWorld && m_body->object->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace host::physics
