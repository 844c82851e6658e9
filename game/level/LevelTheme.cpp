#include "game/level/LevelTheme.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/core/engine.h"
#include "host/core/node.h"
#include "host/core/scene.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/mesh_renderer.h"

namespace level {

namespace {
host::Color rgb(uint32_t hex) {
  return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
          static_cast<float>(hex & 0xff) / 255.0f, 1.0f};
}

const Theme kThemes[kThemeCount] = {
    {"meadow", rgb(0x9ED6FA), rgb(0x78CC5C), rgb(0xDBAB73), rgb(0xF2E6CF), true, rgb(0x4FA9EC)},
    {"desert", rgb(0xF7D9A3), rgb(0xE6B85C), rgb(0xD08F52), rgb(0xFFF3DD), false, rgb(0xD9A441)},
    {"snow", rgb(0xC9E2F2), rgb(0xF2F6FA), rgb(0x93A9C0), rgb(0xFFFFFF), true, rgb(0x5FB3C7)},
    {"night", rgb(0x22305A), rgb(0x3F7D5C), rgb(0x6B5440), rgb(0x7E88AE), true, rgb(0x7A64C8)},
};

// One copy of a base material per look and colour (the shared material stays as content has it).
host::render::MaterialPtr themed(const std::string& base, const char* look, host::Color c) {
  static std::map<std::string, host::render::MaterialPtr> made;
  const std::string key = base + "." + look;
  auto& m = made[key];
  if (!m) {
    host::render::MaterialPtr from = host::render::MaterialLibrary::global().find(base);
    m = from ? from->clone() : std::make_shared<host::render::Material>(key);
    m->setName(key);
  }
  m->setColor(c);
  return m;
}

// Gives every renderer under `root` whose material is `base` (or a themed copy of it) the look's copy.
void recolour(host::Node* root, const std::string& base, const Theme& t, host::Color c) {
  if (!root) return;
  std::vector<host::render::MeshRenderer*> renderers;
  root->getComponentsInChildren(renderers, true);
  const host::render::MaterialPtr look = themed(base, t.name, c);
  for (host::render::MeshRenderer* r : renderers) {
    const host::render::MaterialPtr m = r->material();
    if (!m) continue;
    const std::string& name = m->name();
    if (name == base || name.rfind(base + ".", 0) == 0) r->setMaterial(look);
  }
}
}  // namespace

int ThemeIndex(int lv) { return lv < 1 ? 0 : ((lv - 1) / kLevelsPerTheme) % kThemeCount; }

const Theme& ThemeFor(int lv) { return kThemes[ThemeIndex(lv)]; }

void ApplyTheme(int lv, host::Node* built) {
  const Theme& t = ThemeFor(lv);
  if (host::render::Camera* cam = host::render::Camera::main()) cam->setBackgroundColor(t.sky);
  if (host::Scene* scene = host::engine().activeScene())
    for (auto& root : scene->roots()) {
      if (root->name() != "Scenery") continue;
      recolour(root.get(), "Sky", t, t.sky);
      recolour(root.get(), "Ground", t, t.grass);
      for (auto& child : root->children())
        if (child->name().rfind("Cloud", 0) == 0) child->setActive(t.clouds);
      recolour(root.get(), "Wall", t, t.cloud);
    }
  recolour(built, "Earth", t, t.earth);
  recolour(built, "Ground", t, t.grass);
}

}  // namespace level
