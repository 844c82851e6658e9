#include "game/resources/ABMgr.h"

#include <algorithm>

#include "game/resources/ResourceHost.h"
#include "host/content/library.h"
#include "host/content/naming.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"

std::string ABMgr::PackName(const std::string& path) { return host::content::packNameFor(path); }
std::string ABMgr::AssetName(const std::string& path) { return host::content::assetNameFor(path); }

void ABMgr::LoadAssetPath() {
  const GameConfig& cfg = ResourceHost::config;
  std::string folder = PlatFolder(cfg.plat);
  if (!folder.empty()) abRootPath = host::io::dataDir() + "/" + fireDir + "/" + folder + "/" + cfg.version + "/";
  host::logInfo("本地Ab地址:" + abRootPath);
}

void ABMgr::LoadMainFest() {
  if (assetBundleManifest) return;
  const std::string file = abRootPath + ResourceHost::config->version;
  std::string error;
  std::shared_ptr<host::content::Pack> pack = host::content::readPack(file, &error);
  std::shared_ptr<host::content::Manifest> manifest;
  if (pack) {
    manifest = std::dynamic_pointer_cast<host::content::Manifest>(pack->loadAsset(host::content::kManifestAssetName));
    if (!manifest) error = "it holds no \"" + std::string(host::content::kManifestAssetName) + "\"";
  }
  if (!manifest) {
    host::logError("content: the manifest pack " + file + " does not load (" + error + "); no pack can be loaded");
    return;
  }
  assetBundleManifest = std::move(manifest);
  abDeps.clear();
  for (auto& [name, deps] : assetBundleManifest->packs()) abDeps[name] = deps;
}

void ABMgr::ForgetLoaded() {
  for (auto& [name, pack] : abDic) host::content::packLibrary().remove(name);
  abDic.clear();
  assetBundleManifest.reset();
  abDeps.clear();
}

const std::vector<std::string>* ABMgr::GetDepsByRelPath(const std::string& relPath) const {
  auto it = abDeps.find(relPath);
  return it == abDeps.end() ? nullptr : &it->second;
}

bool ABMgr::HasInLoad(const std::string& relPath) const {
  return std::find(inLoadList.begin(), inLoadList.end(), relPath) != inLoadList.end();
}

void ABMgr::AddToDic(const std::string& relPath, PackRef pack) {
  if (abDic.contains(relPath)) {
    host::logError("重复添加bundle:" + relPath);
    return;
  }
  abDic.emplace(relPath, pack);
  // The host resolves template includes and scene names among the packs recorded here.
  host::content::packLibrary().add(relPath, std::move(pack));
}

void ABMgr::AddToLoadList(const std::string& relPath, PackCallback action) {
  if (!HasInLoad(relPath)) inLoadList.push_back(relPath);
  assetBundleLoadFun[relPath].push_back(std::move(action));
}

void ABMgr::RemoveInLoadList(const std::string& relPath, PackRef pack) {
  std::erase(inLoadList, relPath);
  std::vector<PackCallback> waiting;
  if (auto it = assetBundleLoadFun.find(relPath); it != assetBundleLoadFun.end()) {
    waiting = std::move(it->second);
    assetBundleLoadFun.erase(it);
  }
  for (auto& cb : waiting)
    if (cb) cb(pack);
}

void ABMgr::LoadAsset(const std::string& path, AssetCallback action, bool isAutoLoad) {
  LoadMainFest();
  if (!assetBundleManifest) {
    if (action) action(nullptr);
    return;
  }
  const std::string relPath = PackName(path);
  const std::string assetName = AssetName(path);
  PackCallback deliver = [action, assetName, isAutoLoad](PackRef pack) {
    if (!action) return;
    if (isAutoLoad && pack)
      action(pack->loadAsset(assetName));
    else
      action(nullptr);
  };
  if (auto it = abDic.find(relPath); it != abDic.end()) {
    deliver(it->second);
  } else if (HasInLoad(relPath)) {
    assetBundleLoadFun[relPath].push_back(std::move(deliver));
  } else {
    StartLoad(relPath, std::move(deliver));
  }
}

void ABMgr::StartLoad(const std::string& relPath, PackCallback action) {
  host::Component* host = ResourceHost::routines.get();
  if (!host || !host->activeAndEnabled()) {
    host::logError("bundle加载失败:" + relPath + " (no component to run the load on)");
    if (action) action(nullptr);
    return;
  }
  host->startRoutine(LoadAssetBundle(relPath, std::move(action)));
}

void ABMgr::Finish(const std::string& relPath, PackRef pack, const PackCallback& action) {
  AddToDic(relPath, pack);
  RemoveInLoadList(relPath, pack);
  if (action) action(pack);
}

host::Routine ABMgr::LoadAssetBundle(std::string relPath, PackCallback action) {
  AddToLoadList(relPath, nullptr);
  auto read = host::content::readPackAsync(abRootPath + "/" + relPath);
  co_await read->op;
  if (!read->pack) {
    host::logError("bundle加载失败:" + relPath + " (" + read->error + ")");
    // The requests that joined this load get nothing too, and the next request tries again.
    RemoveInLoadList(relPath, nullptr);
    if (action) action(nullptr);
    co_return;
  }
  PackRef pack = read->pack;
  const std::vector<std::string>* deps = GetDepsByRelPath(relPath);
  if (!deps || deps->empty()) {
    Finish(relPath, pack, action);
    co_return;
  }
  // Every dependency answers once; the pack is recorded and announced after the last one.
  struct Count {
    size_t done = 0;
    size_t need = 0;
  };
  auto count = std::make_shared<Count>();
  count->need = deps->size();
  std::vector<std::string> depList = *deps;
  PackCallback tick = [this, count, relPath, pack, action](PackRef) {
    if (++count->done == count->need) Finish(relPath, pack, action);
  };
  for (const std::string& dep : depList) {
    if (HasInCache(dep))
      tick(nullptr);
    else if (HasInLoad(dep))
      assetBundleLoadFun[dep].push_back(tick);
    else
      StartLoad(dep, tick);
  }
}
