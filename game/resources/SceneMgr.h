#pragma once
// Scene switches: makes sure the scene's pack is loaded (except on Win, where scenes are built in), starts a load
// that replaces every open scene except persistent nodes, and calls back once the new scene is in place.
//
//   SceneMgr::Instance()->LoadScene("GamingScene", [] { ...the scene is open... }, true);
//
// With autoShow false the load waits in curAsyncOperation until ActiveScene(); its callback waits with it. A scene
// that does not load is logged by the host and its callback does not run.

#include <functional>
#include <memory>
#include <string>

#include "game/core/Singleton.h"
#include "game/resources/SceneType.h"
#include "host/content/scene_loader.h"

class SceneMgr : public Singleton<SceneMgr> {
 public:
  using Action = std::function<void()>;

  /// The load that waits to be shown, or nothing.
  std::shared_ptr<host::content::SceneLoad> curAsyncOperation;

  void Init() override {}
  /// Loads a scene (its pack first, when the game runs from packs); `action` runs once it is open, `failed` (when
  /// given) instead when it cannot be loaded (the reason is logged).
  void LoadScene(SceneType sceneName, Action action, bool autoShow, Action failed = {});
  void LoadScene(const std::string& sceneName, Action action, bool autoShow, Action failed = {});
  /// Lets the waiting load be shown, and forgets it.
  void ActiveScene();
  /// The host's active scene.
  host::Scene* GetCurScene() const;

  static void ResetForTests() { instance->reset(); }

 private:
  void StartLoad(const std::string& sceneName, Action action, bool autoShow, Action failed);
};
