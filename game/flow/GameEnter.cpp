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
#include "host/core/context.h"

void GameEnter::start() {
  host::engine().markPersistent(node());
  MainGuiMgr* gui = mainGuiMgr.get();
  if (gui) gui->Init();
  if (takeOver) {
    Action next = std::move(takeOver);
    takeOver = nullptr;
    next();
    return;
  }
  if (gui && host::content::schemas().find("PageLoading")) {
    gui->OpenUI(UIType::PageLoading, {}, {});
    return;
  }
  // No loading page in this build: do what it would, tables and save first, the real-name step, then the menu scene
  // and the home page.
  LoadingEnd([] {
    PageRealnameios::Verify([] {
      GameMgr* game = GameMgr::Instance();
      if (!game) {
        host::logError("GameMgr不存在,无法进入菜单场景");
        return;
      }
      ToMenu();
    });
  });
}

namespace {
host::PerEngine<bool> g_bootStuck;
}

bool GameEnter::BootStuck() { return g_bootStuck; }

void GameEnter::ToMenu(Action opened) {
  GameMgr* game = GameMgr::Instance();
  if (!game) return;
  const std::string menu = SceneTypeName(game->gameConfig.menuScene);
  game->ToMenuScene(
      [menu, opened] {
        g_bootStuck = false;
        host::logInfo("进入菜单场景:" + menu);
        if (opened)
          opened();
        else if (MainGuiMgr* gui = MainGuiMgr::Ins())
          gui->OpenUI(UIType::PageReady);
      },
      [menu, opened] {
        // The menu's pack (or the pack catalogue) is missing or damaged: say so and let the player try again or
        // quit, rather than leave a blank screen. Until the menu opens, the run counts as one that failed.
        g_bootStuck = true;
        host::logError("菜单场景加载失败:" + menu +
                       " (the menu scene's pack or the pack catalogue is missing or damaged)");
        MainGuiMgr* gui = MainGuiMgr::Ins();
        if (!gui) {
          host::engine().quit(1);
          return;
        }
        gui->OpenUI(UIType::PageWanted, {},
                    {std::string("提示"), std::string("游戏内容加载失败,请重试!"),
                     CallBack([opened] { ToMenu(opened); }), CallBack([] { host::engine().quit(1); })});
      });
}

void GameEnter::LoadingEnd(Action action) {
  ConfigMgr::Instance()->Init();
  ConfigMgr::Instance()->LoadConfig([action] {
    PlayerDataMgr::Instance()->Init();
    if (action) action();
  });
}

bool BootGame(std::function<void()> opened, bool now) {
  std::shared_ptr<const host::content::Template> boot = host::content::resources().findTemplate("Scenes/GameStart");
  if (!boot) {
    host::logError("启动场景不存在: Scenes/GameStart");
    return false;
  }
  auto then = [opened = std::move(opened)](host::Scene*) {
    if (opened) opened();
  };
  if (now)
    host::engine().replaceScenesNow(boot->buildScene("GameStart"), std::move(then));
  else
    host::engine().replaceScenes(boot->buildScene("GameStart"), std::move(then));
  return true;
}
