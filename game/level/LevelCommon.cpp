#include "game/level/LevelCommon.h"

#include "game/audio/SoundMgr.h"
#include "game/audio/VibrationController.h"
#include "game/core/timecounter.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageGame.h"
#include "host/physics/rigid_body.h"

namespace level {

void playSound(const std::string& name) {
  if (SoundMgr* s = SoundMgr::Instance()) s->PlaySound(name, 1);
}

void playHaptic(HapticPattern pattern) {
  if (VibrationController* v = VibrationController::instance.get()) v->Impact(pattern);
}

void afterRealSeconds(float seconds, std::function<void()> fn) {
  timecounter::Make(seconds, 1, std::move(fn), nullptr, true, false)->callonce();
}

PageGame* inGamePage() {
  MainGuiMgr* gui = MainGuiMgr::Find();
  return gui ? dynamic_cast<PageGame*>(gui->GetPageByName(UIType::PageGame)) : nullptr;
}

}  // namespace level

void level::keepInPlayPlane(host::physics::RigidBody& body) {
  body.setLinearFactor({1, 1, 0});
  body.setAngularFactor({0, 0, 1});
}
