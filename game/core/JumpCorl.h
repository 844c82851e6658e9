#pragma once
// A vertical mover that its owner steps once per frame: it takes a node to a target local height under a constant
// acceleration (speeding up from rest towards the target in either direction) and stops exactly on it.
#include <cstdint>
#include <functional>
#include <vector>

#include "host/core/node.h"
#include "host/core/object.h"

class JumpCorl {
 public:
  /// 0 idle, 1 moving down to the target, 2 moving up to the target.
  int32_t toDown = 0;
  /// The current speed along y, world units per second.
  float lastVec = 0;
  /// The acceleration, world units per second squared. Its sign does not matter: the node always speeds up
  /// towards the target. 0 means no move at all: the node is put on the target at the next step.
  float a = -10;
  float targetY = 0;
  host::Weak<host::Node> go;
  /// Called once, in order, when the move ends (true: reached the target; false: there was nothing to do).
  std::vector<std::function<void(bool)>> jumpEndFun;

  /// Starts a move of `go` to local height `targetY`; `action` joins the end callbacks. Ends at once with false
  /// when the node is already there.
  void SetJump(host::Node* go, float targetY, std::function<void(bool)> action);
  void SetGrivaty(float grivaty) { a = grivaty; }
  /// One step of `dt` seconds (default: this frame's game time).
  void JumpUpdate();
  void JumpUpdate(float dt);
  /// Calls every end callback with `succ`, then empties the list.
  void ActionFun(bool succ);
};
