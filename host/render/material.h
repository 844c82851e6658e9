#pragma once
// Materials and shaders by name.
//
// Shaders (findShader):
//   "Lit"               flat shaded: each face lit by its own geometric normal (the game's clean low-poly look)
//   "Lit/Smooth"        lit with the mesh's vertex normals (recalculateNormals)
//   "Unlit"             colour × texture, no light
//   "Transparent/Lit", "Transparent/Unlit"   the same, alpha-blended, drawn after opaque geometry, far to near
//   "Particles"         unlit, alpha-blended camera-facing quads (ParticleBurst)
// Lighting: one directional light plus ambient (Light component); faces are lit on whichever side the camera sees.
//
// The material library is loaded from JSON (content/materials/materials.json):
//   {"materials": [
//     {"name": "Ink", "shader": "Lit", "color": "#3B4BD8"},
//     {"name": "Ground", "color": [0.55, 0.83, 0.42], "texture": "grass.png"},
//     {"name": "Glass", "color": "#FFFFFF80", "transparent": true},
//     {"name": "Flag", "shader": "Unlit", "color": "#FF5A5A"}]}
// "shader" defaults to "Lit"; "transparent": true picks the transparent form of it; "lit": false the unlit form.
// Colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1. "texture" is a PNG path relative to the JSON file.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/math.h"
#include "host/render/ui_batch.h"

namespace host::render {

struct ShaderInfo {
  std::string name;
  bool lit = true;
  bool flat = true;          // lit by face normals rather than vertex normals
  bool transparent = false;  // alpha blended, drawn after the opaque queue
  bool particles = false;
};

/// The built-in shader named `name`, or nullptr.
const ShaderInfo* findShader(std::string_view name);

class Material {
 public:
  explicit Material(std::string name = "Default", const ShaderInfo* shader = nullptr);

  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }
  const ShaderInfo& shader() const { return *m_shader; }
  /// Sets the shader; nullptr means "Lit".
  void setShader(const ShaderInfo* shader);
  /// Bumped whenever any material's shader changes (the draw list sorts materials by it: opaque or transparent).
  static uint64_t shaderRevision();
  const Color& color() const { return m_color; }
  void setColor(const Color& c) { m_color = c; }
  /// A PNG file the renderer loads on first use (a missing or bad file logs once and draws white).
  const std::string& texturePath() const { return m_texturePath; }
  void setTexturePath(std::string path) { m_texturePath = std::move(path); }
  /// A texture made by the renderer; wins over texturePath when non-zero.
  TextureHandle texture() const { return m_texture; }
  void setTexture(TextureHandle t) { m_texture = t; }
  /// How many times the main texture repeats across the mesh's texture coordinates, along u and v ((1, 1): once,
  /// (4, 1): four times side by side). Texture files repeat past their edges; textures made by the renderer clamp.
  Vec2 mainTextureScale() const { return m_mainTextureScale; }
  void setMainTextureScale(Vec2 tiling) { m_mainTextureScale = tiling; }

  bool lit() const { return m_shader->lit; }
  bool transparent() const { return m_shader->transparent; }

  /// A separate copy (for one object's own colour change) with the same settings.
  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

 private:
  std::string m_name;
  const ShaderInfo* m_shader;
  Color m_color{1, 1, 1, 1};
  std::string m_texturePath;
  TextureHandle m_texture = 0;
  Vec2 m_mainTextureScale{1, 1};
};

using MaterialPtr = std::shared_ptr<Material>;

/// Materials by name. The library always holds "Default" (lit, white).
class MaterialLibrary {
 public:
  MaterialLibrary();
  /// The process-wide library that templates and components look names up in.
  static MaterialLibrary& global();

  /// Adds the materials of a JSON document (format at the top of this file); `baseDir` resolves texture paths.
  /// A bad document or entry logs what is wrong and adds nothing for it; others still load. Returns the count added.
  int loadJson(std::string_view json, const std::string& sourceName, const std::string& baseDir);
  /// loadJson on a file's text (logs when it cannot be read).
  int loadFile(const std::string& path);

  /// Adds or replaces a material under its name.
  void add(MaterialPtr material);
  /// The material named `name`, or nullptr.
  MaterialPtr find(std::string_view name) const;
  /// The material named `name`; when absent, logs once per name and answers "Default".
  MaterialPtr findOrDefault(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  mutable std::mutex m_mutex;  // every application that starts loads the materials; engines may run side by side
  std::unordered_map<std::string, MaterialPtr> m_materials;
  mutable std::vector<std::string> m_missingLogged;
};

}  // namespace host::render
