#include "game/level/GuidePath.h"

#include <algorithm>
#include <cmath>

#include "host/core/log.h"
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
  if (corners.empty() || !(spacing > 0)) return out;
  out.push_back(corners.front());
  double carried = 0;  // distance walked since the last point laid
  for (size_t i = 1; i < corners.size(); ++i) {
    const host::Vec3 a = corners[i - 1], b = corners[i];
    const double len = glm::distance(glm::dvec3(a), glm::dvec3(b));
    if (!(len > 0) || !std::isfinite(len)) continue;
    // Points are counted, not walked to with a growing float, which stops growing on a long enough segment.
    const double first = spacing - carried;
    const double count = len < first ? 0 : std::floor((len - first) / spacing) + 1;
    if (count > static_cast<double>(kMostPoints - out.size())) {
      host::logError("guide path on " + node()->name() + ": a segment " + std::to_string(len) +
                     " long needs more than " + std::to_string(kMostPoints) + " points; the rest is left out");
      return out;
    }
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
      const double t = first + spacing * static_cast<double>(k);
      out.push_back(a + (b - a) * static_cast<float>(t / len));
    }
    carried = count > 0 ? len - (first + spacing * (count - 1)) : carried + len;
  }
  if (glm::distance(out.back(), corners.back()) > spacing * 0.25f) out.push_back(corners.back());
  return out;
}

void GuidePath::onCreated() {
  auto cube = host::render::primitiveMesh(host::render::Primitive::Cube);
  const double period = static_cast<double>(dash) + gap;
  if (!(dash > 0) || !(period > 0) || !std::isfinite(period)) {
    host::logError("guide path on " + node()->name() + ": dash and gap must be above 0; no dashes drawn");
    return;
  }
  size_t made = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    const host::Vec3 a = points[i - 1], b = points[i];
    const double len = glm::distance(glm::dvec3(a), glm::dvec3(b));
    if (!(len > 0) || !std::isfinite(len)) continue;
    const double count = std::ceil(len / period);
    if (count > static_cast<double>(kMostDashes - made)) {
      // A path across the world (points at 1e30) would lay dashes for ever.
      host::logError("guide path on " + node()->name() + ": a segment " + std::to_string(len) +
                     " long needs more than " + std::to_string(kMostDashes) + " dashes; the rest is not drawn");
      return;
    }
    const host::Vec3 dir = (b - a) / static_cast<float>(len);
    for (size_t k = 0; k < static_cast<size_t>(count); ++k, ++made) {
      const double s = period * static_cast<double>(k);
      const float l = static_cast<float>(std::min<double>(dash, len - s));
      host::Node* d = node()->createChild("dash");
      // Just in front of the drawable background, so the dashes neither flicker against it nor hide a stroke.
      d->setLocalPosition(a + dir * static_cast<float>(s + l * 0.5) + host::Vec3(0, 0, -0.12f));
      d->setLocalRotation(host::rotationBetween(host::Vec3(1, 0, 0), dir));
      d->setLocalScale(host::Vec3(l, width, 0.02f));
      d->addComponent<host::render::MeshFilter>()->setMesh(cube);
      d->addComponent<host::render::MeshRenderer>()->setMaterialName(material);
    }
  }
}
