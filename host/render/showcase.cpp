#include "host/render/showcase.h"

#include <cmath>

#include "host/core/node.h"
#include "host/render/light.h"
#include "host/render/look.h"
#include "host/render/material.h"
#include "host/render/mesh_renderer.h"
#include "host/render/particle_burst.h"
#include "host/render/primitives.h"

namespace host::render {
namespace {

MaterialPtr material(const char* name, const Color& fallback) {
  if (auto m = MaterialLibrary::global().find(name)) return m;
  auto m = std::make_shared<Material>(name);
  m->setColor(fallback);
  MaterialLibrary::global().add(m);
  return m;
}

Node* box(Engine& e, Node* parent, const char* name, Vec3 pos, Vec3 scale, const MaterialPtr& mat,
          Primitive shape = Primitive::Cube) {
  Node* n = e.createNode(name, parent);
  n->setLocalPosition(pos);
  n->setLocalScale(scale);
  n->addComponent<MeshFilter>()->setMesh(primitiveMesh(shape));
  n->addComponent<MeshRenderer>()->setMaterial(mat);
  return n;
}

}  // namespace

Node* buildStroke(Engine& engine, Node* parent, int blocks, Vec2 start, float spacing) {
  Node* stroke = engine.createNode("Line", parent);
  const MaterialPtr ink = material("Ink", look::kInk);
  const float depth = 2.0f, z = 6.5f;
  Vec3 prevA{0}, prevB{0};
  for (int i = 0; i < blocks; ++i) {
    const float x = start.x + spacing * float(i % 60) * (float((i / 60) % 2) * -2 + 1) +
                    ((i / 60) % 2 ? spacing * 59 : 0);
    const float y = start.y + 0.6f * std::sin(float(i) * 0.15f) - 0.35f * float(i / 60);
    box(engine, stroke, "meshcube(Clone)", Vec3(x, y, z + depth / 2), Vec3(0.2f, 0.1f, depth), ink);
    // The block's end faces, front (z) side: top and bottom corners at its centre line.
    const Vec3 top(x, y + 0.05f, z), bottom(x, y - 0.05f, z);
    if (i > 0) {
      // One closed 8-vertex prism from the previous block's corners to this one's, extended by the depth along z.
      auto mesh = std::make_shared<Mesh>("contant");
      const Vec3 o(0, 0, depth);
      const Vec3 p0 = prevA.x <= top.x ? prevA : top, p1 = prevA.x <= top.x ? prevB : bottom;
      const Vec3 p2 = prevA.x <= top.x ? top : prevA, p3 = prevA.x <= top.x ? bottom : prevB;
      mesh->setVertices({p0, p1, p2, p3, p0 + o, p1 + o, p2 + o, p3 + o});
      mesh->setUv(std::vector<Vec2>(8, Vec2(0, 1)));
      mesh->setTriangles({0, 2, 3, 3, 1, 0, 6, 2, 0, 0, 4, 6, 5, 4, 0, 0, 1, 5,
                          6, 4, 5, 5, 7, 6, 6, 7, 3, 3, 2, 6, 3, 7, 5, 5, 1, 3});
      mesh->recalculateNormals();
      Node* joint = engine.createNode("contant", stroke);
      joint->addComponent<MeshFilter>()->setMesh(mesh);
      joint->addComponent<MeshRenderer>()->setMaterial(ink);
    }
    prevA = top;
    prevB = bottom;
  }
  return stroke;
}

Showcase buildShowcase(Engine& engine, const ShowcaseOptions& options) {
  Showcase s;
  s.root = engine.createNode("Showcase");
  Node* camNode = engine.createNode("Main Camera", s.root);
  camNode->setLocalPosition(Vec3(0, 2.5f, -11));
  camNode->setLocalEulerAngles(Vec3(6, 0, 0));
  s.camera = camNode->addComponent<Camera>();
  s.camera->setFieldOfView(60);
  Node* sun = engine.createNode("Directional Light", s.root);
  sun->setForward(look::kSunDirection);
  sun->addComponent<Light>();

  const MaterialPtr ground = material("Ground", look::kGrass), earth = material("Earth", look::kEarth);
  const MaterialPtr wood = material("Wood", Color{0.79f, 0.54f, 0.29f, 1});
  const MaterialPtr car = material("Car", look::kCar), tyre = material("Tyre", look::kTyre);
  const MaterialPtr flag = material("Flag", look::kFlag), hazard = material("Hazard", look::kHazard);

  // Ground on both sides of a gap, grass over earth.
  box(engine, s.root, "GroundLeft", Vec3(-4.5f, -3.5f, 7.5f), Vec3(6, 0.5f, 3), ground);
  box(engine, s.root, "GroundRight", Vec3(4.5f, -3.5f, 7.5f), Vec3(6, 0.5f, 3), ground);
  box(engine, s.root, "EarthLeft", Vec3(-4.5f, -6.25f, 7.5f), Vec3(6, 5, 3), earth);
  box(engine, s.root, "EarthRight", Vec3(4.5f, -6.25f, 7.5f), Vec3(6, 5, 3), earth);
  // Platforms and crates: a grid in the background, small enough to read as a level's furniture.
  for (int i = 0; i < options.staticBoxes; ++i) {
    const int col = i % 20, row = i / 20;
    const MaterialPtr& m = (col + row) % 3 == 0 ? wood : ((col + row) % 3 == 1 ? earth : ground);
    box(engine, s.root, "Crate", Vec3(-9.5f + float(col), 9.0f - float(row) * 0.9f, 14.0f), Vec3(0.8f), m);
  }
  // A toy car on the left ground: body, cabin and four wheels.
  Node* carNode = engine.createNode("Car", s.root);
  carNode->setLocalPosition(Vec3(-4.5f, -2.55f, 7.5f));
  box(engine, carNode, "Body", Vec3(0, 0.35f, 0), Vec3(1.6f, 0.45f, 0.9f), car);
  box(engine, carNode, "Cabin", Vec3(-0.15f, 0.8f, 0), Vec3(0.8f, 0.45f, 0.8f), car);
  for (int w = 0; w < 4; ++w) {
    Node* wheel = box(engine, carNode, "Wheel", Vec3(w < 2 ? -0.5f : 0.5f, 0.1f, w % 2 ? 0.5f : -0.5f),
                      Vec3(0.55f, 0.12f, 0.55f), tyre, Primitive::Cylinder);
    wheel->setLocalEulerAngles(Vec3(90, 0, 0));
  }
  // Finish flag and a hazard on the right.
  box(engine, s.root, "FlagPole", Vec3(6.5f, -1.8f, 7.5f), Vec3(0.08f, 1.6f, 0.08f), tyre, Primitive::Cylinder);
  box(engine, s.root, "Flag", Vec3(6.95f, -0.6f, 7.5f), Vec3(0.8f, 0.5f, 0.05f), flag);
  box(engine, s.root, "Hazard", Vec3(2.5f, -2.9f, 7.5f), Vec3(0.7f), hazard, Primitive::Sphere);

  // The stroke, bridging the gap.
  s.stroke = buildStroke(engine, s.root, options.strokeBlocks, Vec2(-2.2f, -2.0f), 0.075f);

  if (options.confetti) {
    Node* fx = engine.createNode("ef_confetti", s.root);
    fx->setLocalPosition(Vec3(6.5f, 0.2f, 6.0f));
    auto* burst = fx->addComponent<ParticleBurst>();
    ParticleSettings& p = burst->settings();
    p.count = 80;
    p.lifetime = 6;
    p.speed = 5;
    p.spread = 50;
    p.gravity = 0.25f;
    p.drag = 0.6f;
    p.startSize = p.endSize = 0.22f;
    p.shape = ParticleShape::Square;
    p.spin = 360;
    p.seed = 7;
    p.palette = {look::kCar, look::kFlag, look::kInk, look::kGrass, Color{1, 0.5f, 0.8f, 1}};
    p.endColor = {1, 1, 1, 1};
  }
  return s;
}

}  // namespace host::render
