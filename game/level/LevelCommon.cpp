#include "game/level/LevelCommon.h"

#include "game/audio/SoundMgr.h"
#include "game/audio/VibrationController.h"
#include "game/core/timecounter.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageGame.h"
#include "host/physics/layers.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"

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

void level::standOnGroundOnly(host::physics::WheelCollider& wheel) {
  uint32_t mask = 0;
  for (const char* name : {"StopWall", "Line"})
    if (const int l = host::physics::nameToLayer(name); l >= 0) mask |= 1u << l;
  if (mask) wheel.groundMask = mask;
}

float level::driveShare(const host::physics::RigidBody& body) {
  // The car drives along its local +z; its pitch is the angle of that axis above the horizontal (the car may face
  // either way along x).
  const host::Vec3 forward = body.node()->rotation() * host::Vec3(0, 0, 1);
  const float pitch = glm::degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
  if (pitch <= kRearFullDrive) return 1;
  if (pitch >= kRearNoDrive) return 0;
  return (kRearNoDrive - pitch) / (kRearNoDrive - kRearFullDrive);
}
