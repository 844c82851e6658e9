#pragma once
// The one door through which the game loads content by asset path ("UI/PageGame", "Levels/Level3", "Sound/click").
//
//   LoadMgr::Instance()->LoadAsset("UI/PageGame", [](LoadMgr::AssetRef asset) {
//     auto page = std::dynamic_pointer_cast<host::content::Template>(asset);   // nullptr: it did not load
//   });
//
// Answers from its cache when it can (before LoadAsset returns), merges requests for a path already loading, keeps
// at most maxLoad loads in flight and queues the rest in arrival order, and hands every load to ABMgr. With
// useHotPath off in the build settings (ResourceHost::config) it logs "请切换成bundle的加载方式" and never answers.
// A load that gives nothing answers nothing; a later request for the path loads it again, and the first object
// that arrives for a path is the one every later request receives.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Singleton.h"
#include "host/content/asset.h"

class LoadMgr : public Singleton<LoadMgr> {
 public:
  /// A loaded asset (a template, a text, an audio clip ...), or nothing.
  using AssetRef = std::shared_ptr<host::content::Asset>;
  using AssetCallback = std::function<void(AssetRef)>;

  /// The cache: path -> asset. An entry may hold nothing (a pack-only request, or a failed load).
  std::map<std::string, AssetRef> _preloadedAssets;
  /// The most loads in flight at once.
  int maxLoad = 6;
  /// Loads in flight.
  int curLoadCount = 0;
  /// The content root of the authoring project; the running game does not use it.
  std::string gameResoursesPath = "Assets/GameResources/";
  /// Paths in flight.
  std::vector<std::string> _inLoadAsset;
  /// Paths waiting for a free slot, first in first out, without duplicates.
  std::deque<std::string> readyArray;
  /// Path -> callbacks waiting for it, in request order.
  std::map<std::string, std::vector<AssetCallback>> _inLoadAssetFun;

  void Init() override {}

  /// Loads the asset of `path` (isAutoLoad) or only its pack (!isAutoLoad: the callback then receives nothing) and
  /// calls `callBack` once with the result, possibly before this returns.
  void LoadAsset(const std::string& path, AssetCallback callBack = nullptr, bool isAutoLoad = true);
  /// The cached asset of `path`, or nothing.
  AssetRef GetAsset(const std::string& path) const;
  /// Whether `path` is in flight.
  bool HasInLoad(const std::string& path) const;
  /// Loads every path and calls `action` with nothing once all have answered. An empty list never calls it.
  void PreLoad(const std::vector<std::string>& assets, AssetCallback action);

  void AddInLoadFun(const std::string& path, AssetCallback callBack);
  void AddInReady(const std::string& path);
  void RemoveInLoadAsset(const std::string& path);
  void CheckLoad();

  /// Forgets everything (tests start each case with a fresh loader; the game never resets it).
  static void ResetForTests() { instance->reset(); }

 private:
  void Completed(const std::string& path, AssetRef result);
};
