#pragma once
// Primitive meshes, built once and shared. Sizes are those content is written for:
//   Cube      1 × 1 × 1, centred; 4 vertices a face so every face is flat shaded
//   Sphere    diameter 1, centred
//   Cylinder  diameter 1, height 2 along y, centred; flat caps
//   Capsule   diameter 1, height 2 along y (caps included), centred
//   Quad      1 × 1 in the x-y plane, centred, facing -z (towards a camera that looks along +z)
// Each has normals and texture coordinates. The shared mesh must not be edited: copy it (Mesh is copyable) first.

#include <optional>
#include <string_view>

#include "host/render/mesh.h"

namespace host::render {

enum class Primitive { Cube, Sphere, Cylinder, Capsule, Quad };

/// The shared mesh of a primitive (named "Cube", "Sphere", "Cylinder", "Capsule" or "Quad").
MeshPtr primitiveMesh(Primitive kind);
/// The primitive named `name` (as above, case-sensitive), or nothing.
std::optional<Primitive> primitiveFromName(std::string_view name);

}  // namespace host::render
