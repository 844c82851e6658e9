#include "game/ui/PagePause.h"

#include "game/ads/AdMgr.h"
#include "game/audio/VibrationController.h"
#include "game/core/DelegateMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/ui/DialogStyle.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageButtons.h"
#include "game/ui/PlayLoop.h"
#include "game/ui/SwitchFaces.h"
#include "host/core/engine.h"

namespace {
// The pause page's music face switches the sound effects with the music.
void music(bool mute) {
  SwitchFaces::MuteMusic(mute);
  SwitchFaces::MuteEffects(mute);
}
}  // namespace

void PagePause::PageInit() {
  OnClick(m_home, this, [this] { ToHome(); });
  OnClick(m_continue, this, [this] { Continue(); });
  OnClick(m_restart, this, [this] { Restart(); });
  OnClick(m_music, this, [] { music(true); });
  OnClick(m_dismusic, this, [] { music(false); });
  OnClick(m_sound, this, [] { SwitchFaces::MuteEffects(true); });
  OnClick(m_dissound, this, [] { SwitchFaces::MuteEffects(false); });
  OnClick(m_mute, this, [] { SwitchFaces::Vibrate(false); });
  OnClick(m_dismute, this, [] { SwitchFaces::Vibrate(true); });
}

void PagePause::PageOpen(const PageParams& params) {
  PageBase::PageOpen(params);
  RefershSwitch();
  VibChange(VibrationController::vibrate());
  DialogStyle::PopIn(m_bg.get(), m_mask.get());
  holdTime();
}

void PagePause::PageClose() {
  releaseTime();
  PageBase::PageClose();
}

void PagePause::holdTime() {
  if (m_holding) return;
  host::Engine* e = host::Engine::current();
  if (!e) return;
  m_holding = true;
  m_heldTimeScale = e->time().timeScale;
  e->time().timeScale = 0;
}

void PagePause::releaseTime() {
  if (!m_holding) return;
  m_holding = false;
  if (host::Engine* e = host::Engine::current()) e->time().timeScale = m_heldTimeScale;
}

void PagePause::AddListenner() {
  m_onSound = DelegateMgr::soundChange += EventCallBack<>::Bind(this, &PagePause::RefershSwitch);
  m_onVibration = VibrationController::ShakeMute += EventCallBack<bool>::Bind(this, &PagePause::VibChange);
}

void PagePause::RemoveListenner() {
  DelegateMgr::soundChange -= m_onSound;
  VibrationController::ShakeMute -= m_onVibration;
}

void PagePause::onDestroyed() {
  releaseTime();
  RemoveListenner();
}

void PagePause::RefershSwitch() {
  const PlayerDataMgr* player = PlayerDataMgr::Instance();
  const bool musicMuted = player->IsMusiceMute();
  SwitchFaces::Show(m_music, m_dismusic, !musicMuted);
  // The effect faces follow the saved switch too, so the page never shows a face that contradicts it.
  const bool soundMuted = player->IsSoundMute();
  SwitchFaces::Show(m_sound, m_dissound, !soundMuted);
}

void PagePause::VibChange(bool on) { SwitchFaces::Show(m_mute, m_dismute, on); }

void PagePause::Continue() {
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->CloseUI(UIType::PagePause);
}

void PagePause::ToHome() {
  AdMgr::instance().StopRecord(nullptr, nullptr);
  // The menu scene loads on game time; the page itself closes with every page once the scene is in.
  releaseTime();
  PlayLoop::GoHome();
}

void PagePause::Restart() { PlayLoop::Restart(); }
