#pragma once
// Content packs: loads them on demand from the local pack folder, each with every pack it depends on, keeps them (the
// hot update drops them once, when it ends), merges requests for a pack already loading, and takes the asked-for asset
// out of its pack.
//
// Pack naming: an asset path maps to the pack "<path in lower case>.ab" and the asset "<last segment>"
// ("UI/PageGame" -> ui/pagegame.ab, PageGame). The pack folder (abRootPath) is <data dir>/Fire/<platform>/<version>/;
// it holds the manifest pack (named by the version) whose "AssetBundleManifest" gives every pack's full dependency
// list. Pack files are read off the main thread; everything else runs on the main thread, in routines on
// ResourceHost::routines.
//
// Failures: a pack that does not load logs "bundle加载失败:" with its name; the request and every request that joined
// it receive nothing, the pack is no longer marked as loading, and a later request loads it again. Without a
// readable manifest pack every request is logged and answers nothing (the manifest is tried again on the next one).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Singleton.h"
#include "host/content/asset.h"
#include "host/content/manifest.h"
#include "host/content/pack.h"
#include "host/core/routine.h"

class ABMgr : public Singleton<ABMgr> {
 public:
  using AssetRef = std::shared_ptr<host::content::Asset>;
  using PackRef = std::shared_ptr<host::content::Pack>;
  using AssetCallback = std::function<void(AssetRef)>;
  using PackCallback = std::function<void(PackRef)>;

  /// The local pack folder, with a trailing '/'; empty for Win.
  std::string abRootPath;
  /// Not used.
  std::string abRootWebPath;
  static inline const std::string fireDir = "Fire";
  /// The manifest, absent until the first request.
  std::shared_ptr<host::content::Manifest> assetBundleManifest;
  /// Loaded packs by relative pack name.
  std::map<std::string, PackRef> abDic;
  /// Pack name -> every pack it depends on, as the manifest gives them.
  std::map<std::string, std::vector<std::string>> abDeps;
  /// Packs being loaded.
  std::vector<std::string> inLoadList;
  /// Pack name -> callbacks waiting for it, in order (absent callbacks are kept and skipped).
  std::map<std::string, std::vector<PackCallback>> assetBundleLoadFun;

  void Init() override { LoadAssetPath(); }
  /// Sets abRootPath from the build settings and logs "本地Ab地址:" with it.
  void LoadAssetPath();
  /// Loads the manifest pack synchronously the first time; later calls do nothing once it is loaded.
  void LoadMainFest();
  /// The dependency list of a pack, or nothing.
  const std::vector<std::string>* GetDepsByRelPath(const std::string& relPath) const;
  bool HasInCache(const std::string& relPath) const { return abDic.contains(relPath); }
  bool HasInLoad(const std::string& relPath) const;
  /// Records a loaded pack (logs "重复添加bundle:" and keeps the first when the name is already there).
  void AddToDic(const std::string& relPath, PackRef pack);
  void AddToLoadList(const std::string& relPath, PackCallback action);
  /// Clears the loading mark and calls every waiting callback with `pack`.
  void RemoveInLoadList(const std::string& relPath, PackRef pack);
  /// Loads the asset of `path` (isAutoLoad) or only its pack, and calls `action` once (possibly before returning).
  void LoadAsset(const std::string& path, AssetCallback action, bool isAutoLoad);
  /// The routine that loads one pack and its dependencies; `action` receives the pack or nothing.
  host::Routine LoadAssetBundle(std::string relPath, PackCallback action);

  /// The relative pack name of an asset path ("UI/PageGame" -> "ui/pagegame.ab").
  static std::string PackName(const std::string& path);
  /// The asset name of an asset path ("UI/PageGame" -> "PageGame").
  static std::string AssetName(const std::string& path);

  /// Drops the manifest and every loaded pack (also from the host's pack library), so the next request reads the
  /// pack folder afresh. The hot update calls it when it ends; packs already handed out stay with their holders.
  void ForgetLoaded();

  /// Forgets everything (tests; the game never resets it). Packs recorded in the host's pack library stay there.
  static void ResetForTests() { instance->reset(); }

 private:
  void StartLoad(const std::string& relPath, PackCallback action);
  void Finish(const std::string& relPath, PackRef pack, const PackCallback& action);
};
