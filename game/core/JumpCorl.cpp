#include "game/core/JumpCorl.h"

#include <cmath>

#include "host/core/engine.h"

void JumpCorl::SetJump(host::Node* node, float target, std::function<void(bool)> action) {
  go = host::Weak<host::Node>(node);
  targetY = target;
  if (action) jumpEndFun.push_back(std::move(action));
  lastVec = 0;
  if (!node) {
    toDown = 0;
    ActionFun(false);
    return;
  }
  const float y = node->localPosition().y;
  if (y == targetY) {
    toDown = 0;
    ActionFun(false);
    return;
  }
  toDown = targetY < y ? 1 : 2;
}

void JumpCorl::JumpUpdate() { JumpUpdate(host::time().deltaTime); }

void JumpCorl::JumpUpdate(float dt) {
  if (toDown == 0) return;
  host::Node* node = go.get();
  if (!node) {
    toDown = 0;
    ActionFun(false);
    return;
  }
  host::Vec3 p = node->localPosition();
  bool reached = false;
  float v = lastVec + a * dt;
  if (a == 0) {
    // (v'² − v²) ÷ 2a has no value here: without an acceleration the mover cannot take the node anywhere in
    // between, so it lands on the target.
    p.y = targetY;
    reached = true;
    v = 0;
  } else {
    const float distance = (v * v - lastVec * lastVec) / (2 * a);
    // Distance covered: negative with the default negative acceleration. Down adds it, up subtracts it; either way
    // the node moves towards the target by its size.
    const float step = std::fabs(distance);
    if (toDown == 1) {
      p.y -= step;
      if (p.y <= targetY) reached = true;
    } else {
      p.y += step;
      if (p.y >= targetY) reached = true;
    }
    if (reached) p.y = targetY;
  }
  node->setLocalPosition(p);
  lastVec = v;
  if (reached) {
    toDown = 0;
    ActionFun(true);
  }
}

void JumpCorl::ActionFun(bool succ) {
  auto callbacks = std::move(jumpEndFun);
  jumpEndFun.clear();
  for (auto& f : callbacks)
    if (f) f(succ);
}
