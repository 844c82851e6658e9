#include "game/ui/PageGame.h"

#include <algorithm>
#include <string>

#include "game/ads/AdMgr.h"
#include "game/core/DelegateMgr.h"
#include "game/core/EventManager.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/level/GamingManager.h"
#include "game/level/LevelInk.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PlayLoop.h"
#include "host/ui/controls.h"
#include "host/ui/graphic.h"
#include "host/ui/rect.h"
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

PageGame::InkReading PageGame::ReadInk(float ink, float par, float budget) {
  InkReading r;
  r.stars = level::StarsForInk(ink, par);
  // The bar is full at the two-star mark: past it the stroke earns one star whatever it adds. A budget fills it
  // where the stroke stops instead.
  const float full = budget > 0 ? budget : level::kTwoStarRatio * par;
  if (!(full > 0)) return r;
  r.fill = std::clamp(ink / full, 0.0f, 1.0f);
  r.threeStarMark = std::clamp(level::kThreeStarRatio * par / full, 0.0f, 1.0f);
  return r;
}

void PageGame::update() {
  if (!isOpen) return;
  const GamingManager* gm = GamingManager::ins.get();
  if (!gm) return;
  const InkReading r = ReadInk(gm->inkUsed(), gm->inkPar(), gm->inkBudget());
  if (host::ui::Image* bar = m_ink.get()) {
    bar->setFillAmount(r.fill);
    // Green while three stars hold, amber for two, red for one.
    bar->setColor(r.stars >= 3   ? host::Color{0.36f, 0.78f, 0.42f, 1}
                  : r.stars == 2 ? host::Color{0.97f, 0.69f, 0.2f, 1}
                                 : host::Color{0.9f, 0.33f, 0.3f, 1});
  }
  if (host::Node* mark = m_ink_mark.get()) {
    host::ui::Rect& rect = host::ui::rectOf(*mark);
    rect.setAnchors({r.threeStarMark, 0}, {r.threeStarMark, 1});
  }
  if (host::Node* stars = m_ink_stars.get())
    for (size_t i = 0; i < stars->childCount(); ++i)
      if (auto* t = stars->child(i)->getComponent<host::ui::Text>())
        t->setColor(static_cast<int>(i) < r.stars ? host::Color{1, 0.8f, 0.22f, 1}
                                                  : host::Color{0.72f, 0.7f, 0.68f, 1});
}
