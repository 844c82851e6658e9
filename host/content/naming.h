#pragma once
// Asset paths and pack names.
//
// An asset path is relative to the content root, with '/' between folders and no extension: "UI/PageGame". Its pack
// is the path in lower case with ".ab" appended ("ui/pagegame.ab"), and the asset inside carries the path's last
// segment, case kept ("PageGame"). The pack builder, the game's pack manager and template includes all use these
// rules, so an include of "Levels/Prefab/Car" finds the pack "levels/prefab/car.ab".

#include <string>
#include <string_view>

#include "host/core/utf8.h"

namespace host::content {

/// ASCII lower case (asset paths are ASCII; other bytes are kept).
std::string toLower(std::string_view s);

/// "UI/PageGame" -> "ui/pagegame.ab" (a name already ending in ".ab" only loses its case).
std::string packNameFor(std::string_view assetPath);

/// "UI/PageGame" -> "PageGame".
std::string assetNameFor(std::string_view assetPath);

/// True when `s` is well-formed UTF-8 (host/core/utf8.h).
using host::validUtf8;

/// True for a path the builder and the loaders accept: 1 to 1024 bytes of UTF-8, relative, '/'-separated segments
/// that are neither empty, "." nor "..", no backslash, no control characters.
bool validAssetPath(std::string_view assetPath);

/// The folder of a platform's packs in the object storage: "IOS" -> "iOS", "Android", "douyin"; "" for a platform
/// that has none ("Win").
std::string platformFolder(std::string_view plat);

/// Where one build's files sit below the object storage's root (the game's bundleTable and configTable with their
/// holes filled). A hot update copies the packs into <data dir>/Fire/<platform folder>/<version>/.
struct StorageFolders {
  std::string packs;   // gmvrt_kiln/<game key>/Fire/<platform folder>/<version>/
  std::string tables;  // gmvrt_kiln/<game key>_<plat in lower case>_<version>/
};
StorageFolders storageFolders(std::string_view gameKey, std::string_view plat, std::string_view version);

}  // namespace host::content
