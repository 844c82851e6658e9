#pragma once
// Loaded packs, known to the host by pack name, and the built-in resources in the runtime folder.
//
// The game's pack manager records every pack it loads here (PackLibrary::add), so that templates can include other
// templates by asset path and scene loads can find scene packs. Built-in resources are pack files too, under
// <runtime dir>/resources/ named like any pack ("Json/constant" -> resources/json/constant.ab); raw files that
// facilities read themselves (fonts) sit in the same tree under their own names.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/content/pack.h"
#include "host/content/template.h"

namespace host::content {

class PackLibrary {
 public:
  /// Records a loaded pack under its relative pack name ("ui/pagegame.ab"). Returns false (and keeps the first) when
  /// the name is already recorded.
  bool add(std::string packName, std::shared_ptr<Pack> pack);
  /// The pack recorded under `packName`, or nullptr.
  std::shared_ptr<Pack> find(std::string_view packName) const;
  /// The template of a loaded pack by asset path ("Levels/Prefab/Car"), or nullptr.
  std::shared_ptr<const Template> findTemplate(std::string_view assetPath) const;
  /// A loaded scene pack whose scene is called `sceneName`, or nullptr.
  std::shared_ptr<const Template> findScene(std::string_view sceneName) const;
  size_t size() const;
  /// Forgets one pack (those who hold it keep it); nothing when it is not recorded.
  void remove(std::string_view packName);
  /// Forgets every pack (tests).
  void clear();

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<Pack>, std::less<>> m_packs;
};

/// The process's loaded packs.
PackLibrary& packLibrary();

/// The folder holding the game's runtime files (resources/ with fonts and ProjectSettings.json, cdn/, materials/,
/// sound/); everything that looks for them asks here. Default: $INKWAY_RUNTIME_DIR when set, else
/// program::runtimeDirFor(program::executableDir()) (host/core/program.h).
const std::string& runtimeDir();
void setRuntimeDir(std::string dir);

/// The built-in resources under one folder.
class Resources {
 public:
  explicit Resources(std::string root) : m_root(std::move(root)) {}
  const std::string& root() const { return m_root; }
  /// The pack file of a built-in resource: root + "/" + its pack name.
  std::string fileFor(std::string_view assetPath) const;
  /// The built-in pack of `assetPath`, read once and kept; nullptr (and `error`) when missing or damaged.
  std::shared_ptr<Pack> pack(std::string_view assetPath, std::string* error = nullptr);
  /// A built-in text asset, or nothing (logged) when it is missing, damaged or not a text.
  std::optional<std::string> text(std::string_view assetPath);
  /// A built-in template or scene, or nullptr when there is none (damage is logged).
  std::shared_ptr<const Template> findTemplate(std::string_view assetPath);
  /// Reads a built-in resource's pack off the main thread (see readPackAsync).
  std::shared_ptr<PackRead> loadAsync(std::string_view assetPath) const;

 private:
  std::string m_root;
  std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<Pack>, std::less<>> m_cache;
};

/// The resources in the runtime folder (<runtimeDir()>/resources), or under the folder set by setResourcesRoot.
Resources& resources();
/// Points resources() at another folder (tests, tools); "" goes back to the default.
void setResourcesRoot(std::string root);

}  // namespace host::content
