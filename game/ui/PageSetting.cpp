#include "game/ui/PageSetting.h"

#include "game/audio/VibrationController.h"
#include "game/core/DelegateMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/platform/PlatHelper.h"
#include "game/ui/DialogStyle.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "game/ui/SwitchFaces.h"
#include "host/core/log.h"
#include "host/ui/controls.h"

PageSetting::PageSetting() {
  AddAction("SecretData", [this] { SecretData(); });
  AddAction("UseData", [this] { UseData(); });
}

void PageSetting::PageInit() {
  OnClick(m_close, this, [this] { ClickClose(); });
  OnClick(m_mask, this, [this] { ClickClose(); });
  OnClick(m_musicOpen, this, [] { SwitchFaces::MuteMusic(true); });
  OnClick(m_musicClose, this, [] { SwitchFaces::MuteMusic(false); });
  OnClick(m_soundOpen, this, [] { SwitchFaces::MuteEffects(true); });
  OnClick(m_soundClose, this, [] { SwitchFaces::MuteEffects(false); });
  OnClick(m_muteOpen, this, [] { SwitchFaces::Vibrate(false); });
  OnClick(m_muteClose, this, [] { SwitchFaces::Vibrate(true); });
}

void PageSetting::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  RefershSwitch();
  host::ui::Button* mask = m_mask.get();
  DialogStyle::PopIn(m_bg.get(), mask ? mask->node() : nullptr);
}

void PageSetting::AddListenner() {
  m_onSound = DelegateMgr::soundChange += EventCallBack<>::Bind(this, &PageSetting::RefershSwitch);
  m_onVibration = VibrationController::ShakeMute += EventCallBack<bool>::Bind(this, &PageSetting::RefershSwitch);
}

void PageSetting::RemoveListenner() {
  DelegateMgr::soundChange -= m_onSound;
  VibrationController::ShakeMute -= m_onVibration;
}

void PageSetting::onDestroyed() { RemoveListenner(); }

void PageSetting::RefershSwitch() {
  const PlayerDataMgr* player = PlayerDataMgr::Instance();
  SwitchFaces::Show(m_musicOpen, m_musicClose, !player->IsMusiceMute());
  SwitchFaces::Show(m_soundOpen, m_soundClose, !player->IsSoundMute());
  SwitchFaces::Show(m_muteOpen, m_muteClose, VibrationController::vibrate());
}

void PageSetting::RefershSwitch(bool open) {
  host::logInfo(open ? "True" : "False");
  RefershSwitch();
}

void PageSetting::SecretData() { PlatHelper::ins()->OnYinSiClick(); }

void PageSetting::UseData() { PlatHelper::ins()->OnUserClick(); }

void PageSetting::ClickClose() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PageSetting);
}
