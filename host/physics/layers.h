#pragma once
// Physics layers and the project's physics settings.
//
// A node's layer (Node::layer(), 0..31) decides what its colliders touch: two colliders can meet only when the
// collision matrix lets their layers meet (checked both ways, symmetric). Layer i is bit i of a layer mask; ray casts
// and wheel probes take such masks. Names and the matrix come from content/build/ProjectSettings.json.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/core/math.h"

namespace host::physics {

/// Every layer bit set.
constexpr uint32_t kAllLayers = 0xffffffffu;

class Layers {
 public:
  static constexpr int kCount = 32;

  /// Only layer 0 is named ("Default"); every pair of layers collides.
  Layers();

  /// The index of the layer called `name`, or -1 when no layer has that name.
  int nameToLayer(std::string_view name) const;
  /// The name of `layer` ("" when unnamed or out of range).
  const std::string& layerToName(int layer) const;
  void setName(int layer, std::string name);

  /// Whether colliders on layers `a` and `b` meet (symmetric).
  bool collides(int a, int b) const;
  /// Lets layers `a` and `b` meet or not (both ways).
  void setCollides(int a, int b, bool on);
  /// Bits of every layer that `layer` meets.
  uint32_t collisionMask(int layer) const;

  /// Bits of the named layers; unknown names add nothing.
  uint32_t mask(std::initializer_list<std::string_view> names) const;

 private:
  std::array<std::string, kCount> m_names;
  std::array<uint32_t, kCount> m_matrix;
};

/// The physics part of the project settings. The world steps by the engine's fixed step (EngineSettings).
struct PhysicsSettings {
  /// m/s².
  Vec3 gravity{0, -9.81f, 0};
  /// Contact solver passes per step; more is stiffer and slower.
  int solverIterations = 20;
  /// The layer wheel probes belong to; what it meets is what wheels stand on.
  std::string groundProbeLayer = "GroundProbe";
  Layers layers;
};

/// A project settings file (resources/ProjectSettings.json): the engine's fixed step and the physics settings.
struct ProjectSettings {
  /// Seconds of game time per fixed step; the application hands it to EngineSettings::fixedDeltaTime.
  float fixedDeltaTime = 0.02f;
  PhysicsSettings physics;
};

/// Reads settings from the JSON text of a project settings file; `source` names it in messages. Anything missing or
/// wrong is logged and keeps its default.
ProjectSettings parseProjectSettings(std::string_view json, std::string_view source);
/// Reads a project settings file; a missing or unreadable file is logged and gives the defaults.
ProjectSettings loadProjectSettings(const std::string& path);
/// The physics part of parseProjectSettings / loadProjectSettings.
PhysicsSettings parsePhysicsSettings(std::string_view json, std::string_view source);
PhysicsSettings loadPhysicsSettings(const std::string& path);

/// The layer index of `name` in the layers of the current physics world (or the defaults when none runs).
int nameToLayer(std::string_view name);
/// The name of `layer` in the current layers.
const std::string& layerToName(int layer);

}  // namespace host::physics
