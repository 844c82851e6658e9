#include "game/ui/PagePause.h"

#include "game/ads/AdMgr.h"
#include "game/audio/SoundMgr.h"
#include "game/audio/VibrationController.h"
#include "game/core/DelegateMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/ui/DialogStyle.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "game/ui/PlayLoop.h"

namespace {
void show(const host::Weak<host::ui::Button>& face, bool on) {
  if (host::ui::Button* b = face.get()) b->node()->setActive(on);
}
void music(bool mute) {
  if (SoundMgr* s = SoundMgr::Instance()) {
    s->SetMusicMute(mute);
    s->SetSoundMute(mute);
  }
}
void effects(bool mute) {
  if (SoundMgr* s = SoundMgr::Instance()) s->SetSoundMute(mute);
}
}  // namespace

void PagePause::PageInit() {
  OnClick(m_home, this, [this] { ToHome(); });
  OnClick(m_continue, this, [this] { Continue(); });
  OnClick(m_restart, this, [this] { Restart(); });
  OnClick(m_music, this, [] { music(true); });
  OnClick(m_dismusic, this, [] { music(false); });
  OnClick(m_sound, this, [] { effects(true); });
  OnClick(m_dissound, this, [] { effects(false); });
  OnClick(m_mute, this, [] { VibrationController::vibrate(false); });
  OnClick(m_dismute, this, [] { VibrationController::vibrate(true); });
}

void PagePause::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  RefershSwitch();
  VibChange(VibrationController::vibrate());
  DialogStyle::PopIn(m_bg.get(), m_mask.get());
}

void PagePause::AddListenner() {
  m_onSound = DelegateMgr::soundChange += EventCallBack<>::Bind(this, &PagePause::RefershSwitch);
  m_onVibration = VibrationController::ShakeMute += EventCallBack<bool>::Bind(this, &PagePause::VibChange);
}

void PagePause::RemoveListenner() {
  DelegateMgr::soundChange -= m_onSound;
  VibrationController::ShakeMute -= m_onVibration;
}

void PagePause::onDestroyed() { RemoveListenner(); }

void PagePause::RefershSwitch() {
  const PlayerDataMgr* player = PlayerDataMgr::Instance();
  const bool musicMuted = player->IsMusiceMute();
  show(m_music, !musicMuted);
  show(m_dismusic, musicMuted);
  // The effect faces follow the saved switch too, so the page never shows a face that contradicts it.
  const bool soundMuted = player->IsSoundMute();
  show(m_sound, !soundMuted);
  show(m_dissound, soundMuted);
}

void PagePause::VibChange(bool on) {
  show(m_mute, on);
  show(m_dismute, !on);
}

void PagePause::Continue() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PagePause);
}

void PagePause::ToHome() {
  AdMgr::instance().StopRecord(nullptr, nullptr);
  PlayLoop::GoHome();
}

void PagePause::Restart() { PlayLoop::Restart(); }
