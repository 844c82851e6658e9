#include "game/level/LevelInk.h"

#include <cmath>

namespace level {

int StarsForInk(float ink, float par) {
  if (!(par > 0) || !std::isfinite(par)) return kMostStars;
  if (!(ink >= 0)) ink = 0;  // a stroke of no length (or a NaN) used no ink
  if (ink <= kThreeStarRatio * par) return 3;
  if (ink <= kTwoStarRatio * par) return 2;
  return 1;
}

double AddPathStep(double length, const host::Vec3& from, const host::Vec3& to) {
  const double d = glm::distance(glm::dvec3(from), glm::dvec3(to));
  return std::isfinite(d) ? length + d : length;
}

float PathLength(const std::vector<host::Vec3>& points) {
  double total = 0;
  for (size_t i = 1; i < points.size(); ++i) total = AddPathStep(total, points[i - 1], points[i]);
  return static_cast<float>(total);
}

}  // namespace level
