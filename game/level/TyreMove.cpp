#include "game/level/TyreMove.h"

#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/level/LevelCommon.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/input/input.h"
#include "host/render/camera.h"

void TyreMove::onCreated() {
  if (node()->childCount() > 0) myrg = node()->child(0)->getComponent<host::physics::RigidBody>();
}

void TyreMove::fixedUpdate() {
  if (m_brakeSteps > 0 && --m_brakeSteps == 0) {
    m_brakeSteps = -1;
    setbrakeTorque(CarBrake::Released);
  }
  if (DrawLine* d = _DrawLine.get(); d && d->iscanDraw) vertical = host::input::axis("Vertical");
  move();
  if (vertical >= 1)
    checkProgress();
  else
    progress.stop();
}

void TyreMove::checkProgress() {
  auto* body = myrg.get();
  if (!body || !progress.stalled(body->node()->position())) return;
  host::logInfo("the car has not got anywhere for 3 s");
  if (GamingManager* gm = GamingManager::ins.get()) gm->Faill(false, "stall");
}

void TyreMove::move() {
  const auto* body = myrg.get();
  const float torque = vertical * maxMotor * (body ? level::driveShare(*body) : 1.0f);
  for (size_t i = 0; i < wheelCollider.size() && i < 4; ++i) {
    if (auto* w = wheelCollider[i].get()) w->motorTorque = torque;
    if (vertical >= 1) checkislose();
  }
}

void TyreMove::checkislose() {
  auto* body = myrg.get();
  if (!body) return;
  const host::Vec3 now = body->node()->localPosition();
  if (glm::distance(lastpos, now) < kStallDistance) {
    if (++chatime >= kStallChecks) {
      chatime = 0;
      if (GamingManager* gm = GamingManager::ins.get()) gm->Faill(false, "stall");
    }
  } else {
    chatime = 0;
  }
  lastpos = now;
}

void TyreMove::Initcar() {
  auto* body = myrg.get();
  if (!body || destroyRequested()) return;
  host::Node* bodyNode = body->node();
  bodyNode->setActive(true);
  body->setKinematic(true);
  body->setUseGravity(false);
  level::keepInPlayPlane(*body);
  for (auto& w : wheelCollider)
    if (auto* wheel = w.get()) level::standOnGroundOnly(*wheel);
  m_brakeSteps = -1;
  node()->setPosition({0, 0, 0});
  bodyNode->setEulerAngles({0, 90, 0});
  const host::Vec3 start = GamingManager::ins ? GamingManager::ins.get()->carinitpos : host::Vec3(0);
  bodyNode->setLocalPosition(start);
  lastpos = start;
  progress.stop();
  body->setVelocity({0, 0, 0});
  vertical = 0;
  chatime = 0;
  setbrakeTorque(CarBrake::Held);
}

void TyreMove::onLevelLoded() {
  auto* body = myrg.get();
  if (!body || destroyRequested()) return;
  body->setKinematic(false);
  body->setUseGravity(true);
  vertical = 0;
  body->setVelocity({0, 0, 0});
  // Counted in fixed steps, with the attempt: the same stroke meets the same car at any frame rate.
  m_brakeSteps = GamingManager::kSettleSteps;
}

void TyreMove::pullUp() {
  auto* body = myrg.get();
  if (!body || body->isKinematic()) return;
  host::Vec3 v = body->velocity();
  const float speed = glm::length(host::Vec2(v.x, v.y));
  if (speed > kPullUpSpeed) {
    v.x *= kPullUpSpeed / speed;
    v.y *= kPullUpSpeed / speed;
    body->setVelocity(v);
  }
}

void TyreMove::setbrakeTorque(float num) {
  for (size_t i = 0; i < wheelCollider.size() && i < 4; ++i)
    if (auto* w = wheelCollider[i].get()) w->brakeTorque = num;
}

void CameraFolow::fixedUpdate() {
  host::Node* t = target.get();
  if (!t) return;
  tempPos = t->position() + t->rotation() * fixedDistance;
  const float k = host::engine().fixedDeltaTime() * 3;
  node()->setPosition(glm::mix(node()->position(), tempPos, k));
  const host::Vec3 look = t->position() - node()->position();
  if (glm::length(look) > 1e-5f) node()->setForward(look);
}

void CameraFolow::SetScreen() {
  if (auto* cam = node()->getComponent<host::render::Camera>()) cam->setAspectToScreen();
}

void WheelFollow::lateUpdate() {
  auto* w = wheel.get();
  // The tyre shows while its wheel's car does: a car that explodes (its body hidden) takes its tyres with it.
  const bool shown = w && w->node()->activeInHierarchy();
  for (auto& c : node()->children())
    if (c->activeSelf() != shown) c->setActive(shown);
  if (!w) return;
  host::Vec3 p;
  host::Quat r;
  w->worldPose(p, r);
  node()->setPosition(p);
  node()->setRotation(r);
}
