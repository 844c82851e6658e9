#include "demos/physics/playground.h"

#include <algorithm>

#include "host/core/engine.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"

namespace host::physics {

void ToyCar::setMotorTorque(float newtonMetres) {
  for (WheelCollider* w : wheels) w->motorTorque = newtonMetres;
}

void ToyCar::setBrakeTorque(float newtonMetres) {
  for (WheelCollider* w : wheels) w->brakeTorque = newtonMetres;
}

ToyCar buildToyCar(const ToyCarSettings& s, const Vec3& position, Node* parent) {
  ToyCar car;
  car.root = engine().createNode("Car", parent);
  car.body = car.root->createChild("Body");
  car.body->setLayer(s.layer);
  car.body->setPosition(position);
  car.body->setEulerAngles(Vec3(0, 90, 0));
  car.rigidBody = car.body->addComponent<RigidBody>();
  car.rigidBody->setMass(s.mass);
  car.body->addComponent<BoxCollider>()->setSize(s.chassisSize);
  const Vec3 signs[4] = {{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}};
  for (int i = 0; i < 4; ++i) {
    Node* n = car.body->createChild("Wheel" + std::to_string(i));
    n->setLocalPosition(Vec3(signs[i].x * s.wheelOffset.x, s.wheelOffset.y, signs[i].z * s.wheelOffset.z));
    WheelCollider* w = n->addComponent<WheelCollider>();
    static_cast<WheelSettings&>(*w) = s.wheel;
    car.wheels[i] = w;
  }
  return car;
}

Node* buildStaticBox(const std::string& name, const Vec3& center, const Vec3& size, const Vec3& eulerDegrees, int layer,
                     Node* parent) {
  Node* n = engine().createNode(name, parent);
  n->setLayer(layer);
  n->setPosition(center);
  n->setEulerAngles(eulerDegrees);
  n->setLocalScale(size);
  n->addComponent<BoxCollider>();
  return n;
}

Node* addStrokeBlock(Node* stroke, const Vec3& point, const Vec3& blockScale) {
  Node* prev = stroke->childCount() > 0 ? stroke->child(stroke->childCount() - 1) : nullptr;
  Node* block = stroke->createChild("Block");
  block->setLayer(stroke->layer());
  block->setPosition(point);
  block->setLocalScale(blockScale);
  block->addComponent<BoxCollider>();
  if (prev) {
    const Vec3 d = point - prev->position();
    const float len = glm::length(d);
    if (len > 1e-6f) {
      // Each block turns along the segment from the previous one and stretches to span it; the first block turns
      // with the second.
      if (stroke->childCount() == 2) prev->setRight(d);
      block->setRight(d);
      block->setLocalScale(Vec3(std::max(blockScale.x, len), blockScale.y, blockScale.z));
    }
  }
  return block;
}

Node* buildStroke(const std::vector<Vec3>& points, float massPerBlock, const Vec3& blockScale, int layer,
                  Node* parent) {
  Node* stroke = engine().createNode("Line", parent);
  stroke->setLayer(layer);
  RigidBody* rb = stroke->addComponent<RigidBody>();
  rb->setKinematic(true);
  rb->setUseGravity(false);
  rb->setMass(massPerBlock * static_cast<float>(std::max<size_t>(points.size(), 1)));
  for (const Vec3& p : points) addStrokeBlock(stroke, p, blockScale);
  return stroke;
}

void releaseStroke(Node* stroke, float massPerBlock) {
  RigidBody* rb = stroke->getComponent<RigidBody>();
  if (!rb) return;
  rb->setMass(massPerBlock * static_cast<float>(std::max<size_t>(stroke->childCount(), 1)));
  rb->setKinematic(false);
  rb->setUseGravity(true);
}

std::vector<Vec3> strokeLine(const Vec3& from, const Vec3& to, float spacing) {
  std::vector<Vec3> out;
  const float len = glm::length(to - from);
  const int n = spacing > 0 ? std::max(1, static_cast<int>(len / spacing + 0.5f)) : 1;
  for (int i = 0; i <= n; ++i) out.push_back(from + (to - from) * (static_cast<float>(i) / static_cast<float>(n)));
  return out;
}

}  // namespace host::physics
