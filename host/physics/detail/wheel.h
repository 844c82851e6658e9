#pragma once
// Internal: what the physics world keeps for each wheel (the solver's wheel and the body it pushes). Not for game
// code.

#include "host/core/object.h"
#include "host/physics/detail/wheel_solver.h"
#include "host/physics/wheel_collider.h"

namespace host::physics::detail {

struct Body;

struct WheelImpl {
  WheelCollider* self = nullptr;
  Body* body = nullptr;
  bool pending = false;
  bool warned = false;
  Wheel wheel;
  Weak<Node> groundNode;
};

}  // namespace host::physics::detail
