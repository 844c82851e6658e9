#pragma once
// The pack catalogue that the manifest pack holds: every pack of a content version and, for each, the full list of
// packs it depends on (directly or through others), nearest first.
//
// The manifest pack is the file named by the content version ("1.0.1") in the pack folder; its one asset is called
// "AssetBundleManifest" (kind Manifest). Its payload is JSON text:
//   {"packs": {"ui/pagegame.ab": ["ui/common.ab"], "ui/common.ab": []}}

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/content/asset.h"

namespace host::content {

inline constexpr const char* kManifestAssetName = "AssetBundleManifest";

class Manifest final : public Asset {
 public:
  explicit Manifest(std::map<std::string, std::vector<std::string>> packs)
      : Asset(kManifestAssetName, AssetKind::Manifest), m_packs(std::move(packs)) {}

  /// Reads the manifest payload; nullptr and `error` when it is not one.
  static std::shared_ptr<Manifest> fromPayload(std::string_view payload, std::string& error);
  /// The payload text (sorted, so identical catalogues give identical bytes).
  std::string toPayload() const;

  /// Every pack name, sorted.
  std::vector<std::string> allPacks() const;
  /// The full dependency list of a pack, or nothing when the manifest does not list it.
  const std::vector<std::string>* dependencies(std::string_view packName) const;
  const std::map<std::string, std::vector<std::string>>& packs() const { return m_packs; }

 private:
  std::map<std::string, std::vector<std::string>> m_packs;
};

}  // namespace host::content
