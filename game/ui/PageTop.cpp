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
  const bool wasOpen = isOpen;
  PageBase::PageOpen(params);
  // Count now rather than at the next one-second tick, so the countdown never comes up empty.
  if (timeaxismanager* t = timeaxismanager::ins.get()) t->counttili();
  strengthchange();
  refershlefttime();
  const PlayLoop::Stamina s = PlayLoop::CurrentStamina();
  if (!wasOpen && !s.unlimited && s.now <= 0) AddPower();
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
