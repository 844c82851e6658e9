#include "host/render/material.h"
#include "host/core/json.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>

#include "host/core/log.h"
#include "host/io/files.h"

namespace host::render {
namespace {

const std::array<ShaderInfo, 6>& shaders() {
  static const std::array<ShaderInfo, 6> list{{
      {"Lit", true, true, false, false},
      {"Lit/Smooth", true, false, false, false},
      {"Unlit", false, false, false, false},
      {"Transparent/Lit", true, true, true, false},
      {"Transparent/Unlit", false, false, true, false},
      {"Particles", false, false, true, true},
  }};
  return list;
}

const ShaderInfo* variant(const ShaderInfo* base, bool transparent, bool lit) {
  if (base->particles) return base;
  std::string name = transparent ? "Transparent/" : "";
  name += lit ? (base->flat || !base->lit ? "Lit" : "Lit/Smooth") : "Unlit";
  if (transparent && name == "Transparent/Lit/Smooth") name = "Transparent/Lit";
  const ShaderInfo* s = findShader(name);
  return s ? s : base;
}

bool parseColorJson(const nlohmann::json& j, Color& out) {
  if (j.is_string()) {
    const std::optional<Color> c = parseHexColor(j.get<std::string>());
    if (c) out = *c;
    return c.has_value();
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
  std::array<float, 4> c{1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    c[i] = std::clamp(j[i].get<float>(), 0.0f, 1.0f);
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace

const ShaderInfo* findShader(std::string_view name) {
  for (auto& s : shaders())
    if (s.name == name) return &s;
  return nullptr;
}

Material::Material(std::string name, const ShaderInfo* shader)
    : m_name(std::move(name)), m_shader(shader ? shader : findShader("Lit")) {}

namespace {
std::atomic<uint64_t> g_shaderRevision{0};
}

void Material::setShader(const ShaderInfo* shader) {
  m_shader = shader ? shader : findShader("Lit");
  ++g_shaderRevision;
}

uint64_t Material::shaderRevision() { return g_shaderRevision; }

MaterialLibrary::MaterialLibrary() { add(std::make_shared<Material>("Default")); }

MaterialLibrary& MaterialLibrary::global() {
  static MaterialLibrary library;
  return library;
}

int MaterialLibrary::loadJson(std::string_view json, const std::string& sourceName, const std::string& baseDir) {
  nlohmann::json doc = host::json::parse(json);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("materials") || !doc["materials"].is_array()) {
    logError("materials: " + sourceName + " is not a JSON object with a \"materials\" list; no materials loaded");
    return 0;
  }
  int added = 0;
  int index = 0;
  for (const auto& e : doc["materials"]) {
    const std::string where = sourceName + " entry " + std::to_string(index++);
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
      logError("materials: " + where + " has no \"name\" text; skipped");
      continue;
    }
    const std::string name = e["name"].get<std::string>();
    const ShaderInfo* shader = findShader("Lit");
    if (e.contains("shader")) {
      shader = e["shader"].is_string() ? findShader(e["shader"].get<std::string>()) : nullptr;
      if (!shader) {
        logError("materials: \"" + name + "\" (" + where + ") names an unknown shader " + e["shader"].dump() +
                 "; skipped (known: Lit, Lit/Smooth, Unlit, Transparent/Lit, Transparent/Unlit, Particles)");
        continue;
      }
    }
    const bool transparent = e.value("transparent", shader->transparent);
    const bool lit = e.value("lit", shader->lit);
    auto m = std::make_shared<Material>(name, variant(shader, transparent, lit));
    if (e.contains("color")) {
      Color c;
      if (!parseColorJson(e["color"], c)) {
        logError("materials: \"" + name + "\" has a bad colour " + e["color"].dump() +
                 " (use \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1); skipped");
        continue;
      }
      m->setColor(c);
    }
    if (e.contains("texture")) {
      if (!e["texture"].is_string()) {
        logError("materials: \"" + name + "\" has a \"texture\" that is not a path; skipped");
        continue;
      }
      std::filesystem::path p(e["texture"].get<std::string>());
      if (p.is_relative() && !baseDir.empty()) p = std::filesystem::path(baseDir) / p;
      m->setTexturePath(p.lexically_normal().string());
    }
    add(std::move(m));
    ++added;
  }
  return added;
}

int MaterialLibrary::loadFile(const std::string& path) {
  const std::optional<std::string> text = io::readFile(path);
  if (!text) {
    logError("materials: cannot read " + path + "; only the default material is available");
    return 0;
  }
  return loadJson(*text, path, std::filesystem::path(path).parent_path().string());
}

void MaterialLibrary::add(MaterialPtr material) {
  if (!material) return;
  std::lock_guard lock(m_mutex);
  m_materials[material->name()] = std::move(material);
}

MaterialPtr MaterialLibrary::find(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  auto it = m_materials.find(std::string(name));
  return it == m_materials.end() ? nullptr : it->second;
}

MaterialPtr MaterialLibrary::findOrDefault(std::string_view name) const {
  if (auto m = find(name)) return m;
  bool first = false;
  {
    std::lock_guard lock(m_mutex);
    if (std::find(m_missingLogged.begin(), m_missingLogged.end(), name) == m_missingLogged.end()) {
      m_missingLogged.emplace_back(name);
      first = true;
    }
  }
  if (first) logWarning("materials: no material named \"" + std::string(name) + "\"; drawing with \"Default\"");
  return find("Default");
}

std::vector<std::string> MaterialLibrary::names() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> out;
  for (auto& [n, m] : m_materials) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace host::render
