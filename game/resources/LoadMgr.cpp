#include "game/resources/LoadMgr.h"

#include <algorithm>

#include "game/resources/ABMgr.h"
#include "game/resources/ResourceHost.h"
#include "host/core/log.h"

void LoadMgr::LoadAsset(const std::string& path, AssetCallback callBack, bool isAutoLoad) {
  // 1. a cached object answers at once
  if (auto it = _preloadedAssets.find(path); it != _preloadedAssets.end() && it->second) {
    if (callBack) callBack(it->second);
    return;
  }
  // 2. a load in flight takes one more waiter
  if (HasInLoad(path)) {
    AddInLoadFun(path, std::move(callBack));
    return;
  }
  // 3. a free slot starts the load
  if (curLoadCount < maxLoad) {
    _inLoadAsset.push_back(path);
    AddInLoadFun(path, std::move(callBack));
    ++curLoadCount;
    if (!ResourceHost::config->useHotPath) {
      host::logError("请切换成bundle的加载方式");
      return;
    }
    ABMgr::Instance()->LoadAsset(
        path, [this, path](AssetRef result) { Completed(path, std::move(result)); }, isAutoLoad);
    return;
  }
  // 4. otherwise wait in line
  AddInReady(path);
  AddInLoadFun(path, std::move(callBack));
}

void LoadMgr::Completed(const std::string& path, AssetRef result) {
  // The first object for a path stays; an entry that holds nothing gives way to an object.
  auto& entry = _preloadedAssets[path];
  if (!entry) entry = std::move(result);
  RemoveInLoadAsset(path);
  --curLoadCount;
  CheckLoad();
}

LoadMgr::AssetRef LoadMgr::GetAsset(const std::string& path) const {
  auto it = _preloadedAssets.find(path);
  return it == _preloadedAssets.end() ? nullptr : it->second;
}

bool LoadMgr::HasInLoad(const std::string& path) const {
  return std::find(_inLoadAsset.begin(), _inLoadAsset.end(), path) != _inLoadAsset.end();
}

void LoadMgr::PreLoad(const std::vector<std::string>& assets, AssetCallback action) {
  if (assets.empty()) return;
  auto left = std::make_shared<size_t>(assets.size());
  for (const std::string& path : assets)
    LoadAsset(path, [left, action](AssetRef) {
      if (--*left == 0 && action) action(nullptr);
    });
}

void LoadMgr::AddInLoadFun(const std::string& path, AssetCallback callBack) {
  if (!callBack) return;
  _inLoadAssetFun[path].push_back(std::move(callBack));
}

void LoadMgr::AddInReady(const std::string& path) {
  if (std::find(readyArray.begin(), readyArray.end(), path) == readyArray.end()) readyArray.push_back(path);
}

void LoadMgr::RemoveInLoadAsset(const std::string& path) {
  AssetRef value = GetAsset(path);
  std::vector<AssetCallback> waiting;
  if (auto it = _inLoadAssetFun.find(path); it != _inLoadAssetFun.end()) {
    waiting = std::move(it->second);
    _inLoadAssetFun.erase(it);
  }
  std::erase(_inLoadAsset, path);
  for (auto& cb : waiting) cb(value);
}

void LoadMgr::CheckLoad() {
  while (curLoadCount < maxLoad && !readyArray.empty()) {
    std::string path = readyArray.front();
    readyArray.pop_front();
    LoadAsset(path, nullptr, true);
  }
}
