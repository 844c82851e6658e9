// The physics world's wheels: bound to the rigid body above them, given their settings each step and driven by the
// wheel solver inside every Bullet step.
#include "host/physics/detail/wheel.h"

#include <cmath>

#include "host/core/log.h"
#include "host/physics/detail/world_impl.h"

namespace host::physics::detail {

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

void WorldImpl::syncWheels(Body& b) {
  if (b.wheels.empty() || !b.inWorld) return;
  const btTransform toBody = b.object->getWorldTransform().inverse();
  for (WheelImpl* w : b.wheels) {
    const WheelCollider& wc = *w->self;
    WheelParams& p = w->wheel.params;
    static_cast<WheelSettings&>(p) = wc;
    p.motorTorque = std::isfinite(wc.motorTorque) ? wc.motorTorque : 0.0f;
    p.brakeTorque = std::isfinite(wc.brakeTorque) ? wc.brakeTorque : 3.0e38f;
    p.groundMask = wc.groundMask ? static_cast<int>(wc.groundMask) : probeMask;
    // The mount as the nodes have it, in the body's own frame (node and body agree after the pose check above).
    w->wheel.mount = toBody * toBt(wc.node()->transformPoint(wc.center));
  }
}

}  // namespace host::physics::detail
