#include "game/ui/PlayLoop.h"

#include "game/ads/AdMgr.h"
#include "game/core/timecounter.h"
#include "game/flow/GameMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/flow/timeaxismanager.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/level/TyreMove.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "host/core/log.h"
#include "host/io/prefs.h"

namespace PlayLoop {

namespace {

TyreMove* playerCar() {
  GamingManager* gm = GamingManager::ins.get();
  return gm ? gm->_Carcontro.get() : nullptr;
}

// A play of `level` may start: the game has the level (asked first: a refusal spends nothing), and it is paid for.
bool mayPlay(int level) {
  GameMgr* flow = GameMgr::Instance();
  return flow && flow->CheckLevel(level) && flow->checkStrength();
}

void closePage(UIType type) {
  if (MainGuiMgr* gui = MainGuiMgr::Find(); gui && gui->PageIsOpen(type)) gui->CloseUI(type);
}

}  // namespace

void Rebuild(int level, CallBack built) {
  GamingManager* gm = GamingManager::ins.get();
  if (!gm) {
    host::logError("no level controller: the level cannot be rebuilt");
    return;
  }
  gm->destroyallLineandLeave();
  if (DrawLine* d = gm->_DrawLine.get()) d->InitDraw();
  gm->LoadLevelPrefab(std::move(built), level);
}

void Restart() {
  if (TyreMove* car = playerCar()) car->setbrakeTorque(CarBrake::Restart);
  if (!mayPlay(PlayerDataMgr::Instance()->GetCurLv())) return;
  if (!GamingManager::ins.get()) return;
  closePage(UIType::PagePause);
  Rebuild(PlayerDataMgr::Instance()->GetCurLv(), [] {
    timecounter::Make(
        kBrakeReleaseSeconds, 1,
        [] {
          if (TyreMove* car = playerCar()) car->setbrakeTorque(CarBrake::Released);
        },
        nullptr, true, false)
        ->callonce();
  });
}

bool Replay(const CallBack& cleanUp, CallBack built) {
  PlayerDataMgr::Instance()->Save();
  // Paid for first: a refused play (no stamina, the stamina page opens) leaves the finished level and the result page
  // as they were, so the player can watch a video and press again.
  if (!mayPlay(PlayerDataMgr::Instance()->GetCurLv())) return false;
  if (cleanUp) cleanUp();
  if (GamingManager* gm = GamingManager::ins.get())
    gm->LoadLevelPrefab(std::move(built), PlayerDataMgr::Instance()->GetCurLv());  // the caller's clean-up went first
  else
    host::logError("no level controller: the level cannot be rebuilt");
  return true;
}

void GoHome() {
  GameMgr* flow = GameMgr::Instance();
  if (!flow) {
    host::logError("GameMgr不存在,无法回到主页");
    return;
  }
  flow->ToMenuScene([] {
    MainGuiMgr* gui = MainGuiMgr::Ins();
    if (!gui) return;
    gui->CloseAllPage();
    gui->OpenUI(UIType::PageReady);
  });
}

void GetTip() {
  AdMgr::instance().ShowRewardAd(
      [](bool ok) {
        if (!ok) return;
        const PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
        if (!player) return;
        host::io::prefs().setString("Tips_" + std::to_string(player->curLvId), "true");
        if (GamingManager* gm = GamingManager::ins.get()) gm->openTips();
        if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageTips);
      },
      nullptr, VideoADType::GetTips);
}

Stamina CurrentStamina() {
  Stamina s;
  timeaxismanager* t = timeaxismanager::ins.get();
  s.unlimited = t && t->isinfinite();
  const PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
  s.now = player ? player->strengthdata.nowstrength : 0;
  s.max = ConstantDataMgr::palyEnergyMax;
  return s;
}

std::string GameStaminaText(const Stamina& s) {
  return s.unlimited ? std::string("999") : std::to_string(s.now) + "/" + std::to_string(s.max);
}

std::string TopStaminaText(const Stamina& s) {
  return s.unlimited ? std::string("999/999") : std::to_string(s.now) + "/" + std::to_string(s.max);
}

}  // namespace PlayLoop
