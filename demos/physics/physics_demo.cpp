#include "demos/physics/physics_demo.h"

#include <cmath>
#include <cstdio>

#include "demos/look.h"
#include "demos/physics/playground.h"
#include "host/core/log.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"
#include "host/physics/world.h"
#include "host/render/camera.h"
#include "host/render/light.h"
#include "host/render/material.h"
#include "host/render/mesh_renderer.h"
#include "host/render/primitives.h"

namespace host::physics {
namespace look = ::demos::look;
namespace {

// The play plane: blocks sit at z = 6.5, as drawing lays them.
constexpr float kPlaneZ = 6.5f;

render::MaterialPtr material(const char* name, const Color& fallback) {
  if (auto m = render::MaterialLibrary::global().find(name)) return m;
  auto m = std::make_shared<render::Material>(name);
  m->setColor(fallback);
  render::MaterialLibrary::global().add(m);
  return m;
}

void showAs(Node* n, render::Primitive shape, const render::MaterialPtr& mat) {
  n->addComponent<render::MeshFilter>()->setMesh(render::primitiveMesh(shape));
  n->addComponent<render::MeshRenderer>()->setMaterial(mat);
}

/// Puts a tyre mesh where its wheel is, turned by the wheel's spin.
struct WheelVisual : Component {
  Weak<WheelCollider> wheel;
  void lateUpdate() override {
    WheelCollider* w = wheel.get();
    if (!w) return;
    Vec3 p;
    Quat q;
    w->worldPose(p, q);
    node()->setPosition(p);
    // The cylinder's axis is its y; the axle is the car's x.
    node()->setRotation(q * glm::angleAxis(glm::half_pi<float>(), Vec3(0, 0, 1)));
  }
};

/// Keeps the camera beside the car, easing after it.
struct FollowCar : Component {
  Weak<Node> target;
  Vec3 offset{2, 2.8f, -12};  // a little ahead of the car, above it, in front of the play plane
  void lateUpdate() override {
    Node* t = target.get();
    if (!t) return;
    const Vec3 goal(t->position().x + offset.x, offset.y, kPlaneZ + offset.z);
    const Vec3 p = node()->position();
    node()->setPosition(p + (goal - p) * std::min(1.0f, time().deltaTime * 3));
  }
};

/// Runs the playground's timeline and logs the car's progress.
struct DemoDirector : Component {
  ToyCar car;
  Weak<Node> stroke;
  bool dropped = false, driving = false, braking = false;
  double nextLog = 1;
  void fixedUpdate() override {
    const double t = time().fixedTime;
    if (!dropped && t >= 0.5) {
      dropped = true;
      if (Node* s = stroke.get()) releaseStroke(s);
      logInfo("physics demo: stroke dropped across the gap");
    }
    if (!driving && t >= 1.5) {
      driving = true;
      car.setBrakeTorque(0);
      car.setMotorTorque(300);
      logInfo("physics demo: car driving at 300 N·m per wheel");
    }
    if (driving && !braking && car.body->position().x > 9) {
      braking = true;
      car.setMotorTorque(0);
      car.setBrakeTorque(10000);
      logInfo("physics demo: car across, braking");
    }
    if (t + 1e-6 >= nextLog) {
      nextLog += 1;
      const Vec3 p = car.body->position(), v = car.rigidBody->velocity();
      Vec3 s(0);
      if (Node* n = stroke.get()) s = n->getComponent<RigidBody>()->worldCenterOfMass();
      char line[200];
      std::snprintf(line, sizeof line,
                    "physics demo t=%.0f s: car at (%.2f, %.2f), %.2f m/s; stroke centre (%.2f, %.2f)", t, p.x, p.y,
                    glm::length(v), s.x, s.y);
      logInfo(line);
    }
  }
};

}  // namespace

PhysicsDemo buildPhysicsDemo(Engine& engine) {
  PhysicsDemo demo;
  demo.root = engine.createNode("PhysicsDemo");
  const auto grass = material("Ground", look::kGrass), ink = material("Ink", look::kInk),
             paint = material("Car", look::kCar), tyre = material("Tyre", look::kTyre),
             earth = material("Earth", look::kEarth);

  Node* camera = engine.createNode("Main Camera", demo.root);
  camera->setPosition(Vec3(-7, 2.8f, kPlaneZ - 12));
  camera->setEulerAngles(Vec3(8, 0, 0));  // looking slightly down at the play plane
  camera->addComponent<render::Camera>()->setFieldOfView(60);
  Node* sun = engine.createNode("Directional Light", demo.root);
  sun->setForward(look::kSunDirection);
  sun->addComponent<render::Light>();

  // Ground with a 2 m gap from x = -1 to x = 1, and a pit floor far below.
  const int ground = nameToLayer("Default");
  showAs(buildStaticBox("GroundLeft", Vec3(-7, -0.5f, kPlaneZ), Vec3(12, 1, 4), Vec3(0), ground, demo.root),
         render::Primitive::Cube, grass);
  showAs(buildStaticBox("GroundRight", Vec3(8, -0.5f, kPlaneZ), Vec3(14, 1, 4), Vec3(0), ground, demo.root),
         render::Primitive::Cube, grass);
  showAs(buildStaticBox("Pit", Vec3(0, -4.5f, kPlaneZ), Vec3(2, 1, 4), Vec3(0), ground, demo.root),
         render::Primitive::Cube, earth);

  // A stroke drawn above the gap: a shallow arc of 40 blocks, held still until it is dropped.
  std::vector<Vec3> points;
  for (int i = 0; i < 40; ++i) {
    const float x = -2.9f + 0.15f * float(i);
    points.push_back(Vec3(x, 1.0f + 0.25f * std::cos(x * 0.5f), kPlaneZ));
  }
  const int lineLayer = nameToLayer("Line");
  demo.stroke = buildStroke(points, 3, Vec3(0.2f, 0.1f, 2), lineLayer >= 0 ? lineLayer : 0, demo.root);
  for (auto& block : demo.stroke->children()) showAs(block.get(), render::Primitive::Cube, ink);

  const int player = nameToLayer("Player");
  ToyCarSettings settings;
  settings.layer = player >= 0 ? player : 0;
  ToyCar car = buildToyCar(settings, Vec3(-9, 0.6f, kPlaneZ), demo.root);
  car.setBrakeTorque(999999);  // held while the stroke is drawn
  Node* chassis = car.body->createChild("Chassis");
  chassis->setLocalScale(settings.chassisSize);
  showAs(chassis, render::Primitive::Cube, paint);
  for (WheelCollider* w : car.wheels) {
    Node* mesh = engine.createNode("Tyre", car.root);
    mesh->setLocalScale(Vec3(2 * settings.wheel.radius, 0.1f, 2 * settings.wheel.radius));
    showAs(mesh, render::Primitive::Cylinder, tyre);
    mesh->addComponent<WheelVisual>()->wheel = w;
  }
  camera->addComponent<FollowCar>()->target = car.body;
  auto* director = demo.root->addComponent<DemoDirector>();
  director->car = car;
  director->stroke = demo.stroke;
  demo.car = car.body;
  return demo;
}

}  // namespace host::physics
