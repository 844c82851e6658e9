#include "game/ui/SwitchFaces.h"

#include "game/audio/SoundMgr.h"
#include "game/audio/VibrationController.h"
#include "host/core/node.h"
#include "host/ui/controls.h"

namespace SwitchFaces {

void Show(const host::Weak<host::ui::Button>& onFace, const host::Weak<host::ui::Button>& offFace, bool on) {
  if (host::ui::Button* b = onFace.get()) b->node()->setActive(on);
  if (host::ui::Button* b = offFace.get()) b->node()->setActive(!on);
}

void MuteMusic(bool mute) {
  if (SoundMgr* s = SoundMgr::Instance()) s->SetMusicMute(mute);
}

void MuteEffects(bool mute) {
  if (SoundMgr* s = SoundMgr::Instance()) s->SetSoundMute(mute);
}

void Vibrate(bool on) { VibrationController::vibrate(on); }

}  // namespace SwitchFaces
