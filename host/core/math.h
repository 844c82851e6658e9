#pragma once
// Vectors, quaternions and matrices of the host: GLM types under the host's names.
// World units are metres; rotations are unit quaternions; Euler angles are degrees (x, then y, then z as in the
// game's content: applied z, x, y — see eulerToQuat).

#define GLM_FORCE_SILENT_WARNINGS
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <optional>
#include <string_view>

namespace host {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// An RGBA colour, each channel 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

/// "#RRGGBB" or "#RRGGBBAA" (hex digits of either case; alpha 1 when left out) to a colour; nothing when malformed.
/// The one parser of hex colours: rich text, content fields and materials all read theirs here.
std::optional<Color> parseHexColor(std::string_view text);

/// Euler degrees to a rotation: rotates about z, then x, then y (world axes), the order content is written in.
Quat eulerToQuat(const Vec3& degrees);
/// The inverse of eulerToQuat, each angle in [0, 360).
Vec3 quatToEuler(const Quat& q);
/// Smallest rotation turning `from` onto `to` (both non-zero).
Quat rotationBetween(const Vec3& from, const Vec3& to);
/// Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

}  // namespace host
