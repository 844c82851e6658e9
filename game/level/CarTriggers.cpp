#include "game/level/CarTriggers.h"

#include "game/audio/MusicName.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/level/LevelCommon.h"
#include "game/level/TyreMove.h"
#include "host/core/log.h"
#include "host/physics/layers.h"

namespace {
bool onLayer(const host::Node* n, const char* name) { return n && n->layer() == host::physics::nameToLayer(name); }

// Whether the level's drawing component exists and allows drawing; absent counts as not allowed.
bool drawingAllowed() {
  GamingManager* gm = GamingManager::ins.get();
  DrawLine* d = gm ? gm->_DrawLine.get() : nullptr;
  return d && d->iscanDraw;
}

// The stall check shared by the cars: answers true when `checks` reached the limit (and restarts it).
bool stalled(host::physics::RigidBody* body, host::Vec3& lastpos, int& chatime) {
  const host::Vec3 now = body->node()->localPosition();
  bool reached = false;
  if (glm::distance(lastpos, now) < kStallDistance) {
    if (++chatime >= kStallChecks) {
      chatime = 0;
      reached = true;
    }
  } else {
    chatime = 0;
  }
  lastpos = now;
  return reached;
}
}  // namespace

namespace {
// The attempt has its result: a car rolling on past its flag onto spikes, or a stroke falling on a hostage after the
// loss, is no news.
bool attemptDecided() {
  const GamingManager* gm = GamingManager::ins.get();
  return gm && gm->decidedAttempt();
}
}  // namespace

void CarDieTrigger::onTriggerEnter(host::Component& other) {
  if (attemptDecided()) return;
  host::Node* own = node();
  host::Node* otherNode = other.node();
  GamingManager* gm = GamingManager::ins.get();
  const bool harmless = onLayer(otherNode, "WinFlage") || onLayer(otherNode, "StopWall") ||
                        onLayer(otherNode, "FlageBlue") || onLayer(otherNode, "Line");
  if (!harmless) {
    host::logInfo("死了！");
    death(nullptr, hazardCause(otherNode));
  }
  if (onLayer(otherNode, "WinFlage") && onLayer(own, "Player")) {
    if (gm) gm->win(otherNode, false);
    return;
  }
  if (onLayer(otherNode, "FlageBlue") && onLayer(own, "BlueCar") && !istriggerfinishi) {
    istriggerfinishi = true;
    if (gm) gm->win(otherNode, true);
  }
}

const char* CarDieTrigger::hazardCause(const host::Node* other) {
  if (onLayer(other, "Player") || onLayer(other, "BlackCar") || onLayer(other, "BlueCar")) return "car";
  // A saw is the hazard with a blade (the Saw prefab); anything else that kills is spikes to the player.
  for (const host::Node* n = other; n; n = n->parent())
    if (n->find("Blade")) return "saw";
  return "spikes";
}

void CarDieTrigger::death(const char* reason, const char* cause) {
  host::Node* own = node();
  GamingManager* gm = GamingManager::ins.get();
  if (onLayer(own, "Player")) {
    if (gm && !gm->isend) {
      deathEffect();
      gm->lossAt(cause, own->position());
      gm->Faill(false, reason);
    }
  } else if (onLayer(own, "BlackCar")) {
    if (BlackCarMove* b = Carcontro.get()) b->Die();
    deathEffect();
  } else if (onLayer(own, "BlueCar")) {
    if (!istriggerfinishi) {
      istriggerfinishi = true;
      if (gm) {
        gm->lossAt(cause, own->position());
        gm->Faill(true, reason);
      }
    }
    deathEffect();
  }
}

void CarDieTrigger::outOfPlay() {
  if (attemptDecided()) return;
  if (node()->parent() && node()->parent()->activeInHierarchy()) death("out of play", "fell");
}

void CarDieTrigger::deathEffect() {
  if (host::Node* body = node()->parent()) {
    if (auto* rb = body->getComponent<host::physics::RigidBody>()) rb->setKinematic(true);
    body->setActive(false);
  }
  if (GamingManager* gm = GamingManager::ins.get()) gm->dieExplo(node()->position());
}

void HostageTrigger::onTriggerEnter(host::Component&) {
  if (attemptDecided()) return;
  if (GamingManager* gm = GamingManager::ins.get()) {
    gm->lossAt("hostage", node()->position());
    gm->Faill(false, "hostage");
  }
  die();
}

void HostageTrigger::die() {
  if (istrigger) return;
  istrigger = true;
  level::playSound(MusicName::die);
  if (host::Animator* a = anim.get()) a->Play("hm3d_die");
  host::Weak<HostageTrigger> self(this);
  level::afterRealSeconds(0.85f, [self] {
    HostageTrigger* h = self.get();
    if (!h) return;
    h->node()->setActive(false);
    if (GamingManager* gm = GamingManager::ins.get()) gm->dieExplo(h->node()->position() + host::Vec3(0, 1, 0));
  });
}

void BlueCarMove::fixedUpdate() {
  GamingManager* gm = GamingManager::ins.get();
  if (gm && gm->_DrawLine) vertical = gm->_DrawLine->iscanDraw ? 0.0f : 1.0f;
  move();
  auto* body = myrg.get();
  if (vertical < 1 || !body) {
    progress.stop();
  } else if (progress.stalled(body->node()->position()) && !istrigger) {
    istrigger = true;
    host::logInfo("the second car has not got anywhere for 3 s");
    if (gm) gm->Faill(true, "stall");
  }
}

void BlueCarMove::move() {
  const auto* body = myrg.get();
  const float torque = vertical * maxMotor * (body ? level::driveShare(*body) : 1.0f);
  for (size_t i = 0; i < wheelCollider.size() && i < 4; ++i) {
    if (auto* w = wheelCollider[i].get()) w->motorTorque = torque;
    if (vertical >= 1) checkislose();
  }
}

void BlueCarMove::checkislose() {
  auto* body = myrg.get();
  if (!body || !stalled(body, lastpos, chatime)) return;
  if (istrigger) return;
  istrigger = true;
  if (GamingManager* gm = GamingManager::ins.get()) gm->Faill(true, "stall");
}

void BlueCarMove::Die() { node()->setActive(false); }

void BlackCarMove::fixedUpdate() {
  vertical = drawingAllowed() ? 0.0f : 1.0f;
  for (size_t i = 0; i < wheelCollider.size() && i < 4; ++i)
    if (auto* w = wheelCollider[i].get()) w->motorTorque = vertical * maxMotor;
}

void BlackCarMove::Die() { node()->setActive(false); }
