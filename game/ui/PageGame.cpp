#include "game/ui/PageGame.h"

#include <string>

#include "game/ads/AdMgr.h"
#include "game/core/DelegateMgr.h"
#include "game/core/EventManager.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PlayLoop.h"
#include "host/ui/controls.h"
#include "host/ui/graphic.h"
#include "host/ui/text.h"

std::string PageGame::StaminaText(bool unlimited, int now, int max) {
  return PlayLoop::GameStaminaText({unlimited, now, max});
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
  const PlayLoop::Stamina stamina = PlayLoop::CurrentStamina();
  text->setText(PlayLoop::GameStaminaText(stamina));
  if (stamina.unlimited) text->node()->setActive(true);
}

void PageGame::onLeaveLoaded() {
  if (!isOpen) return;
  const PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
  if (auto* text = m_lv_count.get(); text && player) text->setText(std::to_string(player->curLvId));
}

void PageGame::ToPause() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->OpenUI(UIType::PagePause);
}

void PageGame::ToWanted() { PlayLoop::GetTip(); }

void PageGame::Restart() { PlayLoop::Restart(); }
