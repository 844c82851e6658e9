#pragma once
// Camera maths, pure: perspective projection of a camera node and rays through screen points.
//
// Conventions: a camera looks along its node's forward (+z), with its right (+x) to the right of the screen and its
// up (+y) up. Screen points are pixels with the origin at the bottom left. Clip space is OpenGL's (depth -1..1).
// The field of view is vertical, in degrees.

#include <cmath>

#include "host/core/math.h"

namespace host {

struct CameraLens {
  float fieldOfView = 60;  // vertical, degrees
  float aspect = 1;        // width / height
  float nearClip = 0.3f;   // world units
  float farClip = 1000;    // world units
};

/// A half line: origin and unit direction, world space.
struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
  Vec3 point(float distance) const { return origin + direction * distance; }
};

/// World-to-view matrix of a camera at world `position` with world `rotation` (its node's scale plays no part).
/// View space is OpenGL's: x right, y up, looking down -z.
inline Mat4 cameraViewMatrix(const Vec3& position, const Quat& rotation) {
  // The camera's own axes are x right, y up, z forward; view space looks down -z, so z is mirrored.
  const Mat4 world = glm::translate(Mat4(1), position) * glm::mat4_cast(rotation);
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

/// View-to-clip matrix.
inline Mat4 cameraProjectionMatrix(const CameraLens& lens) {
  return glm::perspective(glm::radians(lens.fieldOfView), lens.aspect, lens.nearClip, lens.farClip);
}

/// The ray from the camera through a screen point (pixels, bottom-left origin) of a screen `screenSize` pixels
/// large. The ray starts on the near plane.
inline Ray screenPointToRay(const Vec3& position, const Quat& rotation, const CameraLens& lens, Vec2 screenPoint,
                            Vec2 screenSize) {
  const float nx = screenSize.x > 0 ? 2 * screenPoint.x / screenSize.x - 1 : 0;
  const float ny = screenSize.y > 0 ? 2 * screenPoint.y / screenSize.y - 1 : 0;
  const float t = std::tan(glm::radians(lens.fieldOfView) * 0.5f);
  const Vec3 local = glm::normalize(Vec3(nx * t * lens.aspect, ny * t, 1));
  Ray r;
  r.direction = glm::normalize(rotation * local);
  r.origin = position + r.direction * (lens.nearClip / local.z);
  return r;
}

/// A world point on the screen: x, y in pixels (bottom-left origin), z its distance in front of the camera along
/// the camera's forward (negative behind it).
inline Vec3 worldToScreenPoint(const Vec3& position, const Quat& rotation, const CameraLens& lens, const Vec3& world,
                               Vec2 screenSize) {
  const Vec3 local = glm::inverse(rotation) * (world - position);
  const float t = std::tan(glm::radians(lens.fieldOfView) * 0.5f);
  if (std::abs(local.z) < 1e-12f) return Vec3(0, 0, 0);
  const float nx = local.x / (local.z * t * lens.aspect);
  const float ny = local.y / (local.z * t);
  return Vec3((nx + 1) * 0.5f * screenSize.x, (ny + 1) * 0.5f * screenSize.y, local.z);
}

}  // namespace host
