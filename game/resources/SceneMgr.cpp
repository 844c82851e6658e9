#include "game/resources/SceneMgr.h"

#include "game/resources/LoadMgr.h"
#include "game/resources/ResourceHost.h"
#include "host/core/log.h"

void SceneMgr::LoadScene(SceneType sceneName, Action action, bool autoShow, Action failed) {
  LoadScene(SceneTypeName(sceneName), std::move(action), autoShow, std::move(failed));
}

void SceneMgr::LoadScene(const std::string& sceneName, Action action, bool autoShow, Action failed) {
  if (ResourceHost::config->plat == Plat::Win) {
    StartLoad(sceneName, std::move(action), autoShow, std::move(failed));
    return;
  }
  // The answer does not matter: a scene pack that failed makes the scene load fail by its own rules.
  LoadMgr::Instance()->LoadAsset(
      "Scenes/" + sceneName,
      [this, sceneName, action, autoShow, failed](LoadMgr::AssetRef) {
        StartLoad(sceneName, action, autoShow, failed);
      },
      false);
}

namespace {
host::Routine WaitForScene(std::shared_ptr<host::content::SceneLoad> load, std::function<void()> action,
                           std::function<void()> failed) {
  co_await load->op();
  if (!load->failed() && action) action();
  if (load->failed() && failed) failed();
}
}  // namespace

void SceneMgr::StartLoad(const std::string& sceneName, Action action, bool autoShow, Action failed) {
  std::shared_ptr<host::content::SceneLoad> load = host::content::loadSceneAsync(sceneName, autoShow);
  if (!autoShow) curAsyncOperation = load;
  host::Component* host = ResourceHost::routines.get();
  if (!host || !host->activeAndEnabled()) {
    host::logError("scene " + sceneName + ": no component to wait for its load on; its callback will not run");
    if (failed) failed();
    return;
  }
  host->startRoutine(WaitForScene(std::move(load), std::move(action), std::move(failed)));
}

void SceneMgr::ActiveScene() {
  if (curAsyncOperation) curAsyncOperation->setAllowSceneActivation(true);
  curAsyncOperation.reset();
}

host::Scene* SceneMgr::GetCurScene() const { return host::content::activeScene(); }
