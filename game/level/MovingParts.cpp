#include "game/level/MovingParts.h"

#include <algorithm>
#include <cmath>

#include "game/level/GamingManager.h"
#include "game/level/TyreMove.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/core/node.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"

namespace {
// Seconds since the level was armed, on the fixed step; -1 while it is not.
double attemptSeconds() {
  GamingManager* gm = GamingManager::ins.get();
  const int64_t step = gm ? gm->attemptStep() : -1;
  if (step < 0) return -1;
  return static_cast<double>(step) * host::engine().fixedDeltaTime();
}

int64_t attemptStepNow() {
  GamingManager* gm = GamingManager::ins.get();
  return gm ? gm->attemptStep() : -1;
}
}  // namespace

namespace level {
std::vector<host::physics::RigidBody*> carsStandingOn(const host::Node* ground) {
  std::vector<host::physics::RigidBody*> out;
  GamingManager* gm = GamingManager::ins.get();
  if (!gm || !ground) return out;
  std::vector<host::physics::WheelCollider*> wheels;
  if (TyreMove* car = gm->_Carcontro.get()) car->node()->getComponentsInChildren(wheels);
  if (host::Node* built = gm->LeaveCreatePlace.get()) built->getComponentsInChildren(wheels);
  for (host::physics::WheelCollider* w : wheels) {
    if (!w->isGrounded()) continue;
    const host::Node* on = w->groundNode();
    while (on && on != ground) on = on->parent();
    host::physics::RigidBody* body = w->attachedRigidBody();
    if (on && body && std::find(out.begin(), out.end(), body) == out.end()) out.push_back(body);
  }
  return out;
}
}  // namespace level

host::Vec3 PathMover::offsetAt(double seconds) const {
  if (points.empty() || !(speed > 0) || !(seconds >= startDelay)) return host::Vec3(0);
  // The path from the start (offset 0) through the points; one way takes `length / speed`, then a pause.
  std::vector<host::Vec3> path{host::Vec3(0)};
  path.insert(path.end(), points.begin(), points.end());
  double length = 0;
  for (size_t i = 1; i < path.size(); ++i) length += glm::distance(glm::dvec3(path[i - 1]), glm::dvec3(path[i]));
  if (!(length > 0)) return host::Vec3(0);
  const double oneWay = length / speed, wait = std::max(0.0f, pause);
  const double period = 2 * (oneWay + wait);
  double t = std::fmod(seconds - startDelay, period);
  // Out, wait at the far end, back, wait at the start.
  double along;
  if (t < oneWay)
    along = t * speed;
  else if (t < oneWay + wait)
    along = length;
  else if (t < 2 * oneWay + wait)
    along = length - (t - oneWay - wait) * speed;
  else
    along = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    const double seg = glm::distance(glm::dvec3(path[i - 1]), glm::dvec3(path[i]));
    if (along <= seg || i + 1 == path.size()) {
      const double f = seg > 0 ? std::clamp(along / seg, 0.0, 1.0) : 1.0;
      return path[i - 1] + (path[i] - path[i - 1]) * static_cast<float>(f);
    }
    along -= seg;
  }
  return path.back();
}

void PathMover::fixedUpdate() {
  if (!m_started) {
    m_start = node()->localPosition();  // where the level placed it
    m_started = true;
  }
  const double t = attemptSeconds();
  // Where it is at the end of this step: the physics step that follows moves its body there.
  const double dt = host::engine().fixedDeltaTime();
  node()->setLocalPosition(m_start + offsetAt(t < 0 ? 0 : t + dt));
}

void FallingPlatform::fixedUpdate() {
  if (m_fallen) return;
  if (m_landedStep < 0) {
    if (attemptStepNow() >= 0 && !level::carsStandingOn(node()).empty()) m_landedStep = attemptStepNow();
    return;
  }
  const int64_t steps = static_cast<int64_t>(std::lround(delay / host::engine().fixedDeltaTime()));
  if (attemptStepNow() - m_landedStep < steps) return;
  m_fallen = true;
  if (auto* rb = node()->getComponent<host::physics::RigidBody>()) {
    rb->setKinematic(false);
    rb->setUseGravity(true);
  }
}

void BouncyPad::fixedUpdate() {
  if (attemptStepNow() < 0) {
    m_onPad.clear();
    m_launches = 0;
    return;
  }
  const std::vector<host::physics::RigidBody*> cars = level::carsStandingOn(node());
  // Cars that have left the pad may be launched again.
  std::erase_if(m_onPad, [&](const host::Weak<host::physics::RigidBody>& w) {
    return !w || std::find(cars.begin(), cars.end(), w.get()) == cars.end();
  });
  for (host::physics::RigidBody* car : cars) {
    if (std::any_of(m_onPad.begin(), m_onPad.end(), [car](const auto& w) { return w.get() == car; })) continue;
    const host::Vec3 v = car->velocity();
    car->setVelocity({v.x, std::max(v.y, launchSpeed), v.z});
    m_onPad.emplace_back(car);
    ++m_launches;
  }
}
