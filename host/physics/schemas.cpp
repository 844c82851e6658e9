#include "host/physics/schemas.h"

#include "host/content/schema.h"
#include "host/content/template.h"
#include "host/physics/collider.h"
#include "host/physics/hinge_joint.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"

namespace host::physics {

void registerSchemas(const Layers& layers) {
  using content::schemas;
  schemas()
      .add<RigidBody>("RigidBody")
      .property("mass", &RigidBody::setMass)
      .property("isKinematic", &RigidBody::setKinematic)
      .property("useGravity", &RigidBody::setUseGravity)
      .property<float>("linearDamping", [](RigidBody& b, float d) { b.setDamping(d, b.angularDamping()); })
      .property<float>("angularDamping", [](RigidBody& b, float d) { b.setDamping(b.linearDamping(), d); })
      .property("linearFactor", &RigidBody::setLinearFactor)
      .property("angularFactor", &RigidBody::setAngularFactor);
  schemas()
      .add<BoxCollider>("BoxCollider")
      .property("size", &BoxCollider::setSize)
      .property("center", &BoxCollider::setCenter)
      .property("isTrigger", &BoxCollider::setTrigger);
  schemas()
      .add<WheelCollider>("WheelCollider")
      .field("radius", &WheelCollider::radius)
      .field("center", &WheelCollider::center)
      .field("suspensionDistance", &WheelCollider::suspensionDistance)
      .field("spring", &WheelCollider::spring)
      .field("damper", &WheelCollider::damper)
      .field("maxSuspensionForce", &WheelCollider::maxSuspensionForce)
      .field("forwardFriction", &WheelCollider::forwardFriction)
      .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
      .field("rollInfluence", &WheelCollider::rollInfluence)
      .field("rollingResistance", &WheelCollider::rollingResistance)
      .field("motorMaxSpeed", &WheelCollider::motorMaxSpeed)
      .field("motorTorque", &WheelCollider::motorTorque)
      .field("brakeTorque", &WheelCollider::brakeTorque)
      .field("groundMask", &WheelCollider::groundMask);
  schemas()
      .add<HingeJoint>("HingeJoint")
      .field("anchor", &HingeJoint::anchor)
      .field("axis", &HingeJoint::axis)
      .field("useLimits", &HingeJoint::useLimits)
      .field("lowerAngle", &HingeJoint::lowerAngle)
      .field("upperAngle", &HingeJoint::upperAngle)
      .field("motorSpeed", &HingeJoint::motorSpeed)
      .field("motorTorque", &HingeJoint::motorTorque);
  content::setLayerResolver([layers](std::string_view name) -> std::optional<int> {
    const int l = layers.nameToLayer(name);
    if (l < 0) return std::nullopt;
    return l;
  });
}

}  // namespace host::physics
