#include "game/level/FailureHint.h"

#include "host/core/node.h"
#include "host/render/mesh_renderer.h"
#include "host/render/primitives.h"

namespace level {

namespace {
// In front of the level's geometry (its near face is at z 5.5): the hint is never hidden by the ground it crosses.
constexpr float kHintZ = 5.4f;

void bar(host::Node* parent, host::Vec2 a, host::Vec2 b, float width, const char* material) {
  const host::Vec2 d = b - a;
  const float len = glm::length(d);
  host::Node* n = parent->createChild("bar");
  n->setLocalPosition(host::Vec3((a + b) * 0.5f, kHintZ));
  if (len > 1e-4f) n->setLocalRotation(host::rotationBetween(host::Vec3(1, 0, 0), host::Vec3(d / len, 0)));
  n->setLocalScale(host::Vec3(std::max(len, width), width, 0.02f));
  n->addComponent<host::render::MeshFilter>()->setMesh(host::render::primitiveMesh(host::render::Primitive::Cube));
  n->addComponent<host::render::MeshRenderer>()->setMaterialName(material);
}
}  // namespace

host::Node* buildFailureHint(host::Node* parent, const FailureHint& hint) {
  host::Node* root = parent->createChild("LastAttempt");
  // The outline: the blocks' centre line, thinner than a block, a quarter opaque.
  if (hint.stroke.size() == 1) bar(root, hint.stroke[0], hint.stroke[0], 0.06f, "GhostInk");
  for (size_t i = 1; i < hint.stroke.size(); ++i) bar(root, hint.stroke[i - 1], hint.stroke[i], 0.06f, "GhostInk");
  // The cross where the car was lost.
  const float r = 0.25f;
  bar(root, hint.mark + host::Vec2(-r, -r), hint.mark + host::Vec2(r, r), 0.07f, "GhostMark");
  bar(root, hint.mark + host::Vec2(-r, r), hint.mark + host::Vec2(r, -r), 0.07f, "GhostMark");
  return root;
}

}  // namespace level
