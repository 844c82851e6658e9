#pragma once
// The packs where the pack builder lays them out in an object-storage tree, and where the game keeps them on the
// device once a hot update has brought them (host::content::storageFolders names both).

#include <filesystem>
#include <string>

#include "host/content/naming.h"

namespace inkway_test {

/// The game key and content version of the built content (content/build/GameConfig.json).
inline const std::string kBuiltGameKey = "inkwayg";
inline const std::string kBuiltVersion = "1.0.1";

/// The Android packs of game `key`, version `version`, in the object-storage tree `storage` (a cdn/ folder).
inline std::filesystem::path storagePacks(const std::filesystem::path& storage, const std::string& key = kBuiltGameKey,
                                          const std::string& version = kBuiltVersion) {
  return (storage / host::content::storageFolders(key, "Android", version).packs).parent_path();
}

/// <data>/Fire/Android/<version>: where the game keeps the packs a hot update brought.
inline std::filesystem::path localPacks(const std::filesystem::path& data, const std::string& version = kBuiltVersion) {
  return data / "Fire" / host::content::platformFolder("Android") / version;
}

/// What a finished hot update leaves: the Android packs of `storage` copied into the data folder `data`.
inline void installPacks(const std::filesystem::path& storage, const std::filesystem::path& data,
                         const std::string& key = kBuiltGameKey, const std::string& version = kBuiltVersion) {
  const std::filesystem::path local = localPacks(data, version);
  std::filesystem::create_directories(local.parent_path());
  std::filesystem::copy(storagePacks(storage, key, version), local, std::filesystem::copy_options::recursive);
}

}  // namespace inkway_test
