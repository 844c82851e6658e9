#include "game/level/GuidePath.h"

#include <algorithm>
#include <cmath>

#include "host/core/node.h"
#include "host/render/mesh_renderer.h"
#include "host/render/primitives.h"

std::vector<host::Vec3> GuidePath::worldPoints() const {
  std::vector<host::Vec3> out;
  out.reserve(points.size());
  for (const host::Vec3& p : points) out.push_back(node()->transformPoint(p));
  return out;
}

std::vector<host::Vec3> GuidePath::resampled(float spacing) const {
  const std::vector<host::Vec3> corners = worldPoints();
  std::vector<host::Vec3> out;
  if (corners.empty()) return out;
  out.push_back(corners.front());
  float carried = 0;  // distance walked since the last point laid
  for (size_t i = 1; i < corners.size(); ++i) {
    const host::Vec3 a = corners[i - 1], b = corners[i];
    const float len = glm::distance(a, b);
    if (len <= 0) continue;
    float t = spacing - carried;
    while (t <= len) {
      out.push_back(a + (b - a) * (t / len));
      t += spacing;
    }
    carried = len - (t - spacing);
  }
  if (glm::distance(out.back(), corners.back()) > spacing * 0.25f) out.push_back(corners.back());
  return out;
}

void GuidePath::onCreated() {
  auto cube = host::render::primitiveMesh(host::render::Primitive::Cube);
  for (size_t i = 1; i < points.size(); ++i) {
    const host::Vec3 a = points[i - 1], b = points[i];
    const float len = glm::distance(a, b);
    if (len <= 0) continue;
    const host::Vec3 dir = (b - a) / len;
    for (float s = 0; s < len; s += dash + gap) {
      const float l = std::min(dash, len - s);
      host::Node* d = node()->createChild("dash");
      // Just in front of the drawable background, so the dashes neither flicker against it nor hide a stroke.
      d->setLocalPosition(a + dir * (s + l * 0.5f) + host::Vec3(0, 0, -0.12f));
      d->setLocalRotation(host::rotationBetween(host::Vec3(1, 0, 0), dir));
      d->setLocalScale(host::Vec3(l, width, 0.02f));
      d->addComponent<host::render::MeshFilter>()->setMesh(cube);
      d->addComponent<host::render::MeshRenderer>()->setMaterialName(material);
    }
  }
}
