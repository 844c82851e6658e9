#include "host/content/library.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/content/naming.h"
#include "host/core/log.h"
#include "host/core/program.h"
#include "host/io/files.h"

namespace host::content {

// ---- PackLibrary -----------------------------------------------------------------------------------------------

bool PackLibrary::add(std::string packName, std::shared_ptr<Pack> pack) {
  std::lock_guard lock(m_mutex);
  return m_packs.emplace(std::move(packName), std::move(pack)).second;
}

std::shared_ptr<Pack> PackLibrary::find(std::string_view packName) const {
  std::lock_guard lock(m_mutex);
  auto it = m_packs.find(packName);
  return it == m_packs.end() ? nullptr : it->second;
}

std::shared_ptr<const Template> PackLibrary::findTemplate(std::string_view assetPath) const {
  std::shared_ptr<Pack> pack = find(packNameFor(assetPath));
  if (!pack) return nullptr;
  return std::dynamic_pointer_cast<const Template>(pack->loadAsset(assetNameFor(assetPath)));
}

std::shared_ptr<const Template> PackLibrary::findScene(std::string_view sceneName) const {
  std::vector<std::shared_ptr<Pack>> scenes;
  {
    std::lock_guard lock(m_mutex);
    for (auto& [name, pack] : m_packs)
      if (pack->kind() == AssetKind::Scene && pack->assetName() == sceneName) scenes.push_back(pack);
  }
  for (auto& p : scenes)
    if (auto t = std::dynamic_pointer_cast<const Template>(p->asset())) return t;
  return nullptr;
}

size_t PackLibrary::size() const {
  std::lock_guard lock(m_mutex);
  return m_packs.size();
}

void PackLibrary::remove(std::string_view packName) {
  std::lock_guard lock(m_mutex);
  if (auto it = m_packs.find(packName); it != m_packs.end()) m_packs.erase(it);
}

void PackLibrary::clear() {
  std::lock_guard lock(m_mutex);
  m_packs.clear();
}

PackLibrary& packLibrary() {
  static PackLibrary l;
  return l;
}

std::shared_ptr<const Template> findLoadedTemplate(std::string_view assetPath) {
  if (auto t = packLibrary().findTemplate(assetPath)) return t;
  return resources().findTemplate(assetPath);
}

// ---- the runtime folder ----------------------------------------------------------------------------------------

namespace {
// Function-local, so that records made during static initialisation (default settings) can ask for them.
struct Dirs {
  std::mutex mutex;
  std::string runtimeDir;
  std::string resourcesRoot;
  std::unique_ptr<Resources> resources;
};
Dirs& dirs() {
  static Dirs d;
  return d;
}

std::string defaultRuntimeDir() {
  if (const char* env = std::getenv("INKWAY_RUNTIME_DIR"); env && *env) return env;
  return program::runtimeDirFor(program::executableDir());
}
}  // namespace

const std::string& runtimeDir() {
  Dirs& d = dirs();
  std::lock_guard lock(d.mutex);
  if (d.runtimeDir.empty()) d.runtimeDir = defaultRuntimeDir();
  return d.runtimeDir;
}

void setRuntimeDir(std::string dir) {
  Dirs& d = dirs();
  std::lock_guard lock(d.mutex);
  d.runtimeDir = std::move(dir);
  d.resources.reset();
}

// ---- Resources ---------------------------------------------------------------------------------------------------

std::string Resources::fileFor(std::string_view assetPath) const { return m_root + "/" + packNameFor(assetPath); }

std::shared_ptr<Pack> Resources::pack(std::string_view assetPath, std::string* error) {
  std::lock_guard lock(m_mutex);
  if (auto it = m_cache.find(assetPath); it != m_cache.end()) return it->second;
  if (!validAssetPath(assetPath)) {
    if (error) {
      // (built up by append: GCC 12 misreads the chained operator+ here as an overlapping copy)
      error->assign(1, '"');
      error->append(assetPath);
      error->append("\" is not an asset path");
    }
    return nullptr;
  }
  std::shared_ptr<Pack> p = readPack(fileFor(assetPath), error);
  if (p) m_cache.emplace(std::string(assetPath), p);
  return p;
}

std::optional<std::string> Resources::text(std::string_view assetPath) {
  std::string error;
  std::shared_ptr<Pack> p = pack(assetPath, &error);
  if (!p) {
    logError("content: the built-in resource \"" + std::string(assetPath) + "\" does not load: " + error);
    return std::nullopt;
  }
  auto t = p->assetAs<TextAsset>();
  if (!t) {
    logError("content: the built-in resource \"" + std::string(assetPath) + "\" is not a text");
    return std::nullopt;
  }
  return t->text();
}

std::shared_ptr<const Template> Resources::findTemplate(std::string_view assetPath) {
  if (!validAssetPath(assetPath) || !io::fileExists(fileFor(assetPath))) return nullptr;
  std::string error;
  std::shared_ptr<Pack> p = pack(assetPath, &error);
  if (!p) {
    logError("content: the built-in resource \"" + std::string(assetPath) + "\" does not load: " + error);
    return nullptr;
  }
  return std::dynamic_pointer_cast<const Template>(p->loadAsset(assetNameFor(assetPath)));
}

std::shared_ptr<PackRead> Resources::loadAsync(std::string_view assetPath) const {
  return readPackAsync(fileFor(assetPath));
}

Resources& resources() {
  Dirs& d = dirs();
  std::string root;
  {
    std::lock_guard lock(d.mutex);
    if (d.resources) return *d.resources;
    root = d.resourcesRoot;
  }
  if (root.empty()) root = runtimeDir() + "/resources";
  std::lock_guard lock(d.mutex);
  if (!d.resources) d.resources = std::make_unique<Resources>(root);
  return *d.resources;
}

void setResourcesRoot(std::string root) {
  Dirs& d = dirs();
  std::lock_guard lock(d.mutex);
  d.resourcesRoot = std::move(root);
  d.resources.reset();
}

}  // namespace host::content
