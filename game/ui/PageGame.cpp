#include "game/ui/PageGame.h"

#include <string>

#include "game/ads/AdMgr.h"
#include "game/core/DelegateMgr.h"
#include "game/core/EventManager.h"
#include "game/core/timecounter.h"
#include "game/flow/GameMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/flow/timeaxismanager.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/level/TyreMove.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "host/io/prefs.h"
#include "host/ui/controls.h"
#include "host/ui/graphic.h"
#include "host/ui/text.h"

namespace {
TyreMove* playerCar() {
  GamingManager* gm = GamingManager::ins.get();
  return gm ? gm->_Carcontro.get() : nullptr;
}
}  // namespace

std::string PageGame::StaminaText(bool unlimited, int now, int max) {
  return unlimited ? std::string("999") : std::to_string(now) + "/" + std::to_string(max);
}

void PageGame::closeTip() {
  if (auto* tips = m_tips.get()) tips->node()->setActive(false);
}

void PageGame::SetRestartInteractable(bool on) {
  if (auto* b = m_restart.get()) b->setInteractable(on);
}

void PageGame::PageInit() {
  host::Weak<PageGame> self(this);
  auto bind = [self](const host::Weak<host::ui::Button>& button, void (PageGame::*action)()) {
    if (auto* b = button.get())
      b->onClick.add([self, action] {
        if (PageGame* p = self.get()) (p->*action)();
      });
  };
  bind(m_pause, &PageGame::ToPause);
  bind(m_wanted, &PageGame::ToWanted);
  bind(m_restart, &PageGame::Restart);
  AddAction("Pause", [this] { ToPause(); });
  AddAction("Tip", [this] { ToWanted(); });
  AddAction("Restart", [this] { Restart(); });
  // For the page's whole life: the level number is written only while the page is open.
  m_onLeaveLoadEnd =
      EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<>::Bind(this, &PageGame::onLeaveLoaded));
  if (auto* tips = m_tips.get()) {
    host::Node* n = tips->node();
    m_pulse = host::tween::sequence();
    m_pulse.append(host::tween::scaleTo(n, host::Vec3(0.8f), 0.3f))
        .append(host::tween::scaleTo(n, host::Vec3(1), 0.3f));
    m_pulse.setLoops(-1, host::tween::LoopType::Yoyo);
    m_pulse.setRealTime(true);
  }
}

void PageGame::onDestroyed() {
  if (EventManager::ListenerCount(EventType::LeaveLoadEnd))
    EventManager::RemoveListen(EventType::LeaveLoadEnd, m_onLeaveLoadEnd);
  RemoveListenner();
}

void PageGame::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  Strengthchange();
  if (auto* tips = m_tips.get()) tips->node()->setActive(true);
  AdMgr::instance().StartRecord(true, 600, nullptr, nullptr, nullptr);
}

void PageGame::AddListenner() {
  m_onStrength = DelegateMgr::strengthchange += EventCallBack<>::Bind(this, &PageGame::Strengthchange);
}

void PageGame::RemoveListenner() { DelegateMgr::strengthchange -= m_onStrength; }

void PageGame::Strengthchange() {
  auto* text = m_power_count.get();
  if (!text) return;
  timeaxismanager* stamina = timeaxismanager::ins.get();
  const bool unlimited = stamina && stamina->isinfinite();
  const PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
  const int now = player ? player->strengthdata.nowstrength : 0;
  text->setText(StaminaText(unlimited, now, ConstantDataMgr::palyEnergyMax));
  if (unlimited) text->node()->setActive(true);
}

void PageGame::onLeaveLoaded() {
  if (!isOpen) return;
  const PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
  if (auto* text = m_lv_count.get(); text && player) text->setText(std::to_string(player->curLvId));
}

void PageGame::ToPause() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->OpenUI(UIType::PagePause);
}

void PageGame::ToWanted() {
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

void PageGame::Restart() {
  if (TyreMove* car = playerCar()) car->setbrakeTorque(CarBrake::Restart);
  GameMgr* flow = GameMgr::Instance();
  if (!flow || !flow->checkStrength()) return;
  GamingManager* gm = GamingManager::ins.get();
  if (!gm) return;
  gm->destroyallLineandLeave();
  if (DrawLine* d = gm->_DrawLine.get()) d->InitDraw();
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PagePause);
  gm->LoadLevelPrefab(
      [] {
        timecounter::Make(
            1, 1,
            [] {
              if (TyreMove* car = playerCar()) car->setbrakeTorque(CarBrake::Released);
            },
            nullptr, true, false)
            ->callonce();
      },
      PlayerDataMgr::Instance()->GetCurLv());
}
