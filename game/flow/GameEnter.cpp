#include "game/flow/GameEnter.h"

#include "game/flow/GameMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/resources/ConfigMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageRealnameios.h"
#include "host/content/library.h"
#include "host/content/schema.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"

void GameEnter::start() {
  host::engine().markPersistent(node());
  MainGuiMgr* gui = mainGuiMgr.get();
  if (gui) gui->Init();
  if (gui && host::content::schemas().find("PageLoading")) {
    gui->OpenUI(UIType::PageLoading, {}, {});
    return;
  }
  // No loading page in this build: do what it would, tables and save first, the real-name step, then the menu
  // scene.
  LoadingEnd([] {
    PageRealnameios::Verify([] {
      GameMgr* game = GameMgr::Instance();
      if (!game) {
        host::logError("GameMgr不存在,无法进入菜单场景");
        return;
      }
      const std::string menu = SceneTypeName(game->gameConfig.menuScene);
      game->ToMenuScene([menu] { host::logInfo("进入菜单场景:" + menu); });
    });
  });
}

void GameEnter::LoadingEnd(Action action) {
  ConfigMgr::Instance()->Init();
  ConfigMgr::Instance()->LoadConfig([action] {
    PlayerDataMgr::Instance()->Init();
    if (action) action();
  });
}

bool BootGame(std::function<void()> opened) {
  std::shared_ptr<const host::content::Template> boot = host::content::resources().findTemplate("Scenes/GameStart");
  if (!boot) {
    host::logError("启动场景不存在: Scenes/GameStart");
    return false;
  }
  host::engine().replaceScenes(boot->buildScene("GameStart"), [opened = std::move(opened)](host::Scene*) {
    if (opened) opened();
  });
  return true;
}
