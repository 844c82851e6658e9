#include "host/physics/layers.h"
#include "host/core/json.h"

#include <cmath>

#include "host/core/log.h"
#include "host/io/files.h"
#include "host/physics/world.h"

namespace host::physics {

Layers::Layers() {
  m_names[0] = "Default";
  m_matrix.fill(kAllLayers);
}

int Layers::nameToLayer(std::string_view name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (m_names[i] == name) return i;
  return -1;
}

const std::string& Layers::layerToName(int layer) const {
  static const std::string none;
  return layer >= 0 && layer < kCount ? m_names[layer] : none;
}

void Layers::setName(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) m_names[layer] = std::move(name);
}

bool Layers::collides(int a, int b) const {
  if (a < 0 || a >= kCount || b < 0 || b >= kCount) return false;
  return (m_matrix[a] >> b) & 1u;
}

void Layers::setCollides(int a, int b, bool on) {
  if (a < 0 || a >= kCount || b < 0 || b >= kCount) return;
  if (on) {
    m_matrix[a] |= 1u << b;
    m_matrix[b] |= 1u << a;
  } else {
    m_matrix[a] &= ~(1u << b);
    m_matrix[b] &= ~(1u << a);
  }
}

uint32_t Layers::collisionMask(int layer) const { return layer >= 0 && layer < kCount ? m_matrix[layer] : 0; }

uint32_t Layers::mask(std::initializer_list<std::string_view> names) const {
  uint32_t bits = 0;
  for (std::string_view n : names)
    if (int l = nameToLayer(n); l >= 0) bits |= 1u << l;
  return bits;
}

// ---- project settings -------------------------------------------------------------------------------------------

namespace {
using nlohmann::json;

void warn(std::string_view source, const std::string& what) {
  logWarning(std::string(source) + ": " + what + "; keeping the default");
}

bool readFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  if (!std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return true;
}

// "layers": {"0": "Default", "8": "BlackCar"}.
void readLayerNames(const json& j, std::string_view source, Layers& layers) {
  if (!j.is_object()) {
    warn(source, "\"physics.layers\" must map layer indices to names");
    return;
  }
  for (auto& [key, value] : j.items()) {
    char* end = nullptr;
    const long index = std::strtol(key.c_str(), &end, 10);
    if (key.empty() || *end != '\0' || index < 0 || index >= Layers::kCount || !value.is_string()) {
      logWarning(std::string(source) + ": layer \"" + key + "\" must be an index 0..31 with a name; skipped");
      continue;
    }
    layers.setName(static_cast<int>(index), value.get<std::string>());
  }
}

// "collides": {"Default": ["Default", "BlackCar"], ...}: a matrix written out lists every meeting pair (either way
// round); pairs it leaves out do not meet.
void readCollisionMatrix(const json& j, std::string_view source, Layers& layers) {
  if (!j.is_object()) {
    warn(source, "\"physics.collides\" must map layer names to the layers they meet");
    return;
  }
  for (int a = 0; a < Layers::kCount; ++a)
    for (int b = 0; b < Layers::kCount; ++b) layers.setCollides(a, b, false);
  for (auto& [name, others] : j.items()) {
    const int a = layers.nameToLayer(name);
    if (a < 0 || !others.is_array()) {
      logWarning(std::string(source) + ": collision row \"" + name + "\" names no layer or is not a list; skipped");
      continue;
    }
    for (const json& o : others) {
      const int b = o.is_string() ? layers.nameToLayer(o.get<std::string>()) : -1;
      if (b < 0) {
        logWarning(std::string(source) + ": collision row \"" + name + "\" lists an unknown layer " + o.dump() +
                   "; skipped");
        continue;
      }
      layers.setCollides(a, b, true);
    }
  }
}
}  // namespace

ProjectSettings parseProjectSettings(std::string_view text, std::string_view source) {
  ProjectSettings project;
  PhysicsSettings& s = project.physics;
  const json doc = host::json::parse(text);
  if (!doc.is_object()) {
    logError(std::string(source) + ": not a JSON object; using the default physics settings");
    return project;
  }
  if (auto it = doc.find("fixedDeltaTime"); it != doc.end()) {
    float dt = 0;
    if (readFloat(*it, dt) && dt >= 0.001f && dt <= 0.1f)
      project.fixedDeltaTime = dt;
    else
      warn(source, "\"fixedDeltaTime\" must be a number of seconds from 0.001 to 0.1");
  }
  auto pit = doc.find("physics");
  if (pit == doc.end()) return project;
  if (!pit->is_object()) {
    warn(source, "\"physics\" must be an object");
    return project;
  }
  const json& p = *pit;
  if (auto it = p.find("gravity"); it != p.end()) {
    Vec3 g;
    if (it->is_array() && it->size() == 3 && readFloat((*it)[0], g.x) && readFloat((*it)[1], g.y) &&
        readFloat((*it)[2], g.z))
      s.gravity = g;
    else
      warn(source, "\"physics.gravity\" must be an array of 3 numbers");
  }
  if (auto it = p.find("solverIterations"); it != p.end()) {
    if (it->is_number_integer() && it->get<int>() >= 1 && it->get<int>() <= 200)
      s.solverIterations = it->get<int>();
    else
      warn(source, "\"physics.solverIterations\" must be an integer from 1 to 200");
  }
  if (auto it = p.find("layers"); it != p.end()) readLayerNames(*it, source, s.layers);
  if (auto it = p.find("collides"); it != p.end()) readCollisionMatrix(*it, source, s.layers);
  if (auto it = p.find("groundProbeLayer"); it != p.end()) {
    if (it->is_string() && s.layers.nameToLayer(it->get<std::string>()) >= 0)
      s.groundProbeLayer = it->get<std::string>();
    else
      warn(source, "\"physics.groundProbeLayer\" must name a layer");
  }
  return project;
}

ProjectSettings loadProjectSettings(const std::string& path) {
  const std::optional<std::string> text = io::readFile(path);
  if (!text) {
    logError("cannot read project settings \"" + path + "\"; using the default physics settings");
    return {};
  }
  return parseProjectSettings(*text, path);
}

PhysicsSettings parsePhysicsSettings(std::string_view text, std::string_view source) {
  return parseProjectSettings(text, source).physics;
}
PhysicsSettings loadPhysicsSettings(const std::string& path) { return loadProjectSettings(path).physics; }

int nameToLayer(std::string_view name) {
  if (PhysicsWorld* w = findSystem<PhysicsWorld>()) return w->layers().nameToLayer(name);
  static const Layers defaults;
  return defaults.nameToLayer(name);
}

const std::string& layerToName(int layer) {
  if (PhysicsWorld* w = findSystem<PhysicsWorld>()) return w->layers().layerToName(layer);
  static const Layers defaults;
  return defaults.layerToName(layer);
}

}  // namespace host::physics
