#pragma once
// Internal: a HingeJoint's Bullet constraint and the pivot frame it keeps in the world. Not for game code.

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace host::physics {
class HingeJoint;
}

namespace host::physics::detail {

struct Body;

struct HingeImpl {
  HingeJoint* self = nullptr;
  bool listed = false;  // in the world's hinge list
  std::unique_ptr<btHingeConstraint> constraint;
  const btRigidBody* on = nullptr;                      // the Bullet body the constraint holds
  bool framed = false;                                  // the world frame has been taken
  btTransform worldFrame = btTransform::getIdentity();  // the pivot and axis in the world, kept once taken
};

}  // namespace host::physics::detail
