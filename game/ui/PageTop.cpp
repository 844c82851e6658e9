#include "game/ui/PageTop.h"

#include "game/core/DelegateMgr.h"
#include "game/flow/timeaxismanager.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "game/ui/PlayLoop.h"
#include "host/ui/text.h"

void PageTop::PageInit() {
  OnClick(m_power_add, this, [this] { AddPower(); });
}

void PageTop::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  // Count now rather than at the next one-second tick, so the countdown never comes up empty.
  if (timeaxismanager* t = timeaxismanager::ins.get()) t->counttili();
  strengthchange();
  refershlefttime();
  // Every time the bar comes up while stamina is limited, it offers the stamina page. The bar comes up again when
  // the stamina page itself closes over the home page; that closing is still under way then, so it is not reopened.
  MainGuiMgr* gui = MainGuiMgr::Ins();
  if (gui && !PlayLoop::CurrentStamina().unlimited && !gui->HasInOpen(UIType::PageStrength)) AddPower();
}

void PageTop::AddListenner() {
  m_onStrength = DelegateMgr::strengthchange += EventCallBack<>::Bind(this, &PageTop::strengthchange);
  m_onLeftTime = DelegateMgr::refershlefttime += EventCallBack<>::Bind(this, &PageTop::refershlefttime);
}

void PageTop::RemoveListenner() {
  DelegateMgr::strengthchange -= m_onStrength;
  DelegateMgr::refershlefttime -= m_onLeftTime;
}

void PageTop::onDestroyed() { RemoveListenner(); }

void PageTop::strengthchange() {
  const PlayLoop::Stamina s = PlayLoop::CurrentStamina();
  const bool countdown = !s.unlimited && s.now <= 0;
  if (host::ui::Text* text = m_power_text.get()) {
    text->setText(PlayLoop::TopStaminaText(s));
    text->node()->setActive(!countdown);
  }
  if (host::ui::Text* left = m_powerlefttime_text.get())
    if (host::Node* parent = left->node()->parent()) parent->setActive(countdown);
}

void PageTop::refershlefttime() {
  timeaxismanager* t = timeaxismanager::ins.get();
  if (host::ui::Text* left = m_powerlefttime_text.get(); left && t) left->setText(t->nextrecovetime);
}

void PageTop::AddPower() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->OpenUI(UIType::PageStrength);
}
