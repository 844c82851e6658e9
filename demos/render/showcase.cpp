#include "demos/render/showcase.h"

#include <algorithm>
#include <cmath>

#include "demos/look.h"
#include "host/core/node.h"
#include "host/render/light.h"
#include "host/render/material.h"
#include "host/render/mesh_renderer.h"
#include "host/render/particle_burst.h"
#include "host/render/primitives.h"

namespace host::render {
namespace look = ::demos::look;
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
  Vec3 prevTop{0}, prevBottom{0};
  for (int i = 0; i < blocks; ++i) {
    // A hand-drawn looking sweep: a shallow sag with a little wobble.
    const float t = float(i) * spacing;
    const float x = start.x + t;
    const float y = start.y - 0.25f * std::sin(t * 0.7f) + 0.05f * std::sin(t * 9.0f);
    box(engine, stroke, "meshcube(Clone)", Vec3(x, y, z + depth / 2), Vec3(0.2f, 0.1f, depth), ink);
    const Vec3 top(x, y + 0.05f, z), bottom(x, y - 0.05f, z);
    if (i > 0) {
      // One closed 8-vertex prism from the previous block's end corners to this one's, extended along z.
      auto mesh = std::make_shared<Mesh>("contant");
      const Vec3 o(0, 0, depth);
      mesh->setVertices({prevTop, prevBottom, top, bottom, prevTop + o, prevBottom + o, top + o, bottom + o});
      mesh->setUv(std::vector<Vec2>(8, Vec2(0, 1)));
      mesh->setTriangles(
          {0, 2, 3, 3, 1, 0, 6, 2, 0, 0, 4, 6, 5, 4, 0, 0, 1, 5, 6, 4, 5, 5, 7, 6, 6, 7, 3, 3, 2, 6, 3, 7, 5, 5, 1, 3});
      mesh->recalculateNormals();
      Node* joint = engine.createNode("contant", stroke);
      joint->addComponent<MeshFilter>()->setMesh(mesh);
      joint->addComponent<MeshRenderer>()->setMaterial(ink);
    }
    prevTop = top;
    prevBottom = bottom;
  }
  return stroke;
}

Showcase buildShowcase(Engine& engine, const ShowcaseOptions& options) {
  Showcase s;
  s.root = engine.createNode("Showcase");
  Node* camNode = engine.createNode("Main Camera", s.root);
  camNode->setLocalPosition(Vec3(0, 0.5f, -11));
  s.camera = camNode->addComponent<Camera>();
  s.camera->setFieldOfView(60);
  Node* sun = engine.createNode("Directional Light", s.root);
  sun->setForward(look::kSunDirection);
  sun->addComponent<Light>();

  const MaterialPtr grass = material("Ground", look::kGrass), earth = material("Earth", look::kEarth);
  const MaterialPtr earthDark = std::make_shared<Material>(*earth);
  earthDark->setColor(Color{earth->color().r * 0.9f, earth->color().g * 0.9f, earth->color().b * 0.9f, 1});
  const MaterialPtr car = material("Car", look::kCar), tyre = material("Tyre", look::kTyre);
  const MaterialPtr flag = material("Flag", look::kFlag), hazard = material("Hazard", look::kHazard);
  auto cloud = std::make_shared<Material>("Cloud", findShader("Unlit"));
  cloud->setColor(look::kWhite);

  // Two banks of ground tiles either side of a gap: grass on the top row, checkered earth below.
  const float tile = 0.5f, top = -4.0f;
  const int cols = 10;
  const int rows = std::max(1, options.staticBoxes / (2 * cols));
  for (int side = 0; side < 2; ++side)
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        if (side * rows * cols + r * cols + c >= options.staticBoxes) continue;
        const float x = (side == 0 ? -6.0f : 1.25f) + tile * (float(c) + 0.5f);
        const MaterialPtr& m = r == 0 ? grass : ((r + c) % 2 ? earth : earthDark);
        box(engine, s.root, "Tile", Vec3(x, top - tile * (float(r) + 0.5f), 7.5f), Vec3(tile, tile, 3), m);
      }
  // Clouds.
  const Vec3 clouds[] = {{-3.5f, 6.5f, 16}, {-2.6f, 6.8f, 16}, {3.0f, 4.2f, 16}, {3.9f, 4.4f, 16}, {4.6f, 4.2f, 16}};
  for (const Vec3& c : clouds) box(engine, s.root, "Cloud", c, Vec3(1.3f, 0.8f, 0.5f), cloud, Primitive::Sphere);

  // A toy car on the left bank: body, cabin and four wheels.
  Node* carNode = engine.createNode("Car", s.root);
  carNode->setLocalPosition(Vec3(-4.2f, top + 0.22f, 7.5f));
  box(engine, carNode, "Body", Vec3(0, 0.35f, 0), Vec3(1.5f, 0.42f, 0.9f), car);
  box(engine, carNode, "Cabin", Vec3(-0.15f, 0.78f, 0), Vec3(0.75f, 0.45f, 0.8f), car);
  for (int w = 0; w < 4; ++w) {
    Node* wheel = box(engine, carNode, "Wheel", Vec3(w < 2 ? -0.48f : 0.48f, 0.1f, w % 2 ? 0.5f : -0.5f),
                      Vec3(0.5f, 0.12f, 0.5f), tyre, Primitive::Cylinder);
    wheel->setLocalEulerAngles(Vec3(90, 0, 0));
  }
  // Finish flag on the right bank and a hazard beside the gap.
  box(engine, s.root, "FlagPole", Vec3(5.2f, top + 0.9f, 7.5f), Vec3(0.08f, 0.9f, 0.08f), tyre, Primitive::Cylinder);
  box(engine, s.root, "Flag", Vec3(4.8f, top + 1.45f, 7.5f), Vec3(0.75f, 0.5f, 0.05f), flag);
  box(engine, s.root, "Hazard", Vec3(2.6f, top + 0.35f, 7.5f), Vec3(0.7f), hazard, Primitive::Sphere);

  // The stroke, bridging the gap.
  const int blocks = std::max(1, options.strokeBlocks);
  s.stroke = buildStroke(engine, s.root, blocks, Vec2(-1.9f, top + 0.3f), 4.0f / float(blocks));

  if (options.confetti) {
    Node* fx = engine.createNode("ef_confetti", s.root);
    fx->setLocalPosition(Vec3(5.0f, top + 2.2f, 6.0f));
    auto* burst = fx->addComponent<ParticleBurst>();
    ParticleSettings& p = burst->settings();
    p.count = 80;
    p.lifetime = 6;
    p.speed = 6;
    p.spread = 40;
    p.gravity = 0.25f;
    p.drag = 0.8f;
    p.startSize = p.endSize = 0.2f;
    p.shape = ParticleShape::Square;
    p.spin = 360;
    p.seed = 7;
    p.palette = {look::kCar, look::kFlag, look::kInk, look::kGrass, Color{1, 0.5f, 0.8f, 1}};
    p.endColor = {1, 1, 1, 1};
  }
  return s;
}

}  // namespace host::render
