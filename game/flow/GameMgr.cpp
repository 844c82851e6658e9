#include "game/flow/GameMgr.h"

#include "game/audio/MusicName.h"
#include "game/audio/SoundMgr.h"
#include "game/core/DelegateMgr.h"
#include "game/core/EventManager.h"
#include "game/core/RunOptions.h"
#include "game/core/Tools.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/flow/timeaxismanager.h"
#include "game/level/GamingManager.h"
#include "game/core/TextFill.h"
#include "game/resources/ABMgr.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/resources/ResourceHost.h"
#include "game/resources/SceneMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "host/core/log.h"

namespace {

void closeAllPages() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseAllPage();
}

void playSound(const std::string& name) {
  if (SoundMgr* sound = SoundMgr::Instance()) sound->PlaySound(name, 1);
}

}  // namespace

void GameMgr::onCreated() {
  ComponentSingleton<GameMgr>::onCreated();
  if (Instance() != this) return;  // a duplicate changes nothing
  gameConfig = GameConfig::LoadBuilt();
  UseGameConfig();
  // Only what the pages show follows --plat: the loaders above keep the build's platform and its packs.
  if (std::optional<Plat> shown = ParsePlat(RunOptions::current().plat)) gameConfig.plat = *shown;
  host::setLogEnabled(gameConfig.enableDebug);
}

void GameMgr::UseGameConfig() {
  ResourceHost::config = gameConfig;
  ResourceHost::routines = host::Weak<host::Component>(this);
}

void GameMgr::ToMenuScene(Action action, Action failed) {
  SceneMgr::Instance()->LoadScene(
      gameConfig.menuScene, [action] { Tools::HandleFun(action); }, true, std::move(failed));
}

void GameMgr::ToGame(int lvId, Action action) {
  (void)lvId;
  if (isToStart) {
    host::logError("游戏已经开始!");
    return;
  }
  SetGameState(GameState::None);
  isToStart = true;
  curFbData = FBData{};
  GameReady(curFbData, std::move(action));
}

void GameMgr::GameReady(FBData fBData, Action action) {
  (void)fBData;
  host::Weak<GameMgr> self(this);
  SceneMgr::Instance()->LoadScene(
      std::string("GameScene"),
      [self, action] {
        if (GameMgr* game = self.get()) {
          game->isToStart = false;
          game->GameLoadEnd();
        }
        Tools::HandleFun(action);
      },
      true);
}

void GameMgr::GameLoadEnd() { SetGameState(GameState::Ready); }

void GameMgr::GameStart(Action action, int selectleave) {
  closeAllPages();
  SceneMgr::Instance()->LoadScene(
      std::string("GamingScene"),
      [action, selectleave] {
        EventManager::BroadCast(EventType::ScenesLoadEnd);
        GamingManager* level = GamingManager::ins.get();
        if (level)
          level->LoadLevelPrefab(action, selectleave);
        else if (GameMgr* flow = GameMgr::Instance())
          flow->LevelNotBuilt(selectleave, "the gaming scene has no level controller", action, selectleave);
      },
      true,
      [action, selectleave] {
        if (GameMgr* flow = GameMgr::Instance())
          flow->LevelNotBuilt(selectleave, "the gaming scene does not load", action, selectleave);
      });
}

void GameMgr::LevelNotBuilt(int level, const std::string& why, Action action, int selectleave) {
  host::logError("level " + std::to_string(level) + " cannot be built: " + why);
  if (levelNotBuilt) {
    levelNotBuilt(level);
    return;
  }
  MainGuiMgr* gui = MainGuiMgr::Ins();
  if (!gui) {
    host::engine().quit(1);
    return;
  }
  host::Weak<GameMgr> self(this);
  gui->OpenUI(UIType::PageWanted, {},
              {std::string("提示"), std::string("游戏内容加载失败,请重试!"), CallBack([self, action, selectleave] {
                 if (GameMgr* flow = self.get()) flow->GameStart(action, selectleave);
               }),
               CallBack([] { host::engine().quit(1); })});
}

int GameMgr::PlayableLevels() {
  ABMgr* packs = ABMgr::Instance();
  packs->LoadMainFest();
  int held = 0;
  for (const int most = *ConstantDataMgr::MaxLeave; held < most; ++held)
    if (!packs->GetDepsByRelPath(ABMgr::PackName("Levels/Level" + std::to_string(held + 1)))) break;
  return held;
}

bool GameMgr::CheckLevel(int level) {
  const PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
  const int lv = level > 0 ? level : player ? player->allLevel : 1;
  const int playable = PlayableLevels();
  if (lv >= 1 && lv <= playable) return true;
  host::logError("level " + std::to_string(lv) + " cannot start: the constants table allows " +
                 std::to_string(*ConstantDataMgr::MaxLeave) + " levels and the packs hold the first " +
                 std::to_string(playable));
  if (MainGuiMgr* gui = MainGuiMgr::Ins())
    gui->OpenUI(UIType::PageWanted, {},
                {std::string("提示"), FillPlaceholders("第{0}关暂未开放,敬请期待!", {std::to_string(lv)}), CallBack{},
                 CallBack{}});
  return false;
}

bool GameMgr::checkStrength() {
  timeaxismanager* stamina = timeaxismanager::ins.get();
  if (stamina && stamina->isinfinite()) {
    PlayerDataMgr::Instance()->Save();
    return true;
  }
  if (stamina && stamina->iscanusestrength(1)) {
    stamina->usestrength(1, true);
    return true;
  }
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->OpenUI(UIType::PageStrength, {}, {});
  return false;
}

void GameMgr::SetGameState(GameState state) {
  gameState = state;
  DelegateMgr::gameStateChange->Raise(state);
}

void GameMgr::GameSucc(int id) {
  if (IsGameOver()) return;
  succId = id;
  playSound(MusicName::success);
  SetGameState(GameState::Succ);
  PlayerDataMgr::Instance()->ToNextLevel();
  closeAllPages();
  host::logInfo("游戏成功");
  OpenResultLater(true);
}

void GameMgr::GameFail(int id) {
  if (IsGameOver()) return;
  playSound(MusicName::fail);
  succId = id;
  SetGameState(GameState::Fail);
  closeAllPages();
  host::logInfo("游戏失败");
  OpenResultLater(false);
}

void GameMgr::OpenResultLater(bool won) {
  startRoutine(Tools::DelayDeal(2.0f, [won] {
    if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->OpenUI(UIType::PageGameOver, {}, {won});
  }));
}

void GameMgr::GameClear(Action action) { ToGame(PlayerDataMgr::Instance()->GetCurLv(), std::move(action)); }
