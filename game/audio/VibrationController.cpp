#include "game/audio/VibrationController.h"

#include "host/io/prefs.h"
#include "host/platform/haptics.h"

// The game's patterns are the device haptics' patterns, number for number.
static_assert(static_cast<int>(host::platform::Haptic::Selection) == static_cast<int>(HapticPattern::Selection));
static_assert(static_cast<int>(host::platform::Haptic::Failure) == static_cast<int>(HapticPattern::Failure));
static_assert(static_cast<int>(host::platform::Haptic::HeavyImpact) == static_cast<int>(HapticPattern::HeavyImpact));

void VibrationController::onCreated() {
  if (instance && instance.get() != this)
    destroy();
  else
    instance = host::Weak<VibrationController>(this);
  host::platform::haptics().initialize();  // balanced by the release in onDestroyed, for a duplicate too
}

void VibrationController::start() {
  if (instance.get() != this) return;  // a duplicate on its way out
  isVibrate = host::io::prefs().getInt(ISVIBRATE, 1) == 1;
  ShakeMute(isVibrate);
}

void VibrationController::vibrate(bool on) {
  if (on == isVibrate) return;
  isVibrate = on;
  ShakeMute(isVibrate);
  host::io::prefs().setInt(ISVIBRATE, on ? 1 : 0);
  host::io::prefs().save();
}

void VibrationController::GetShakeState() {
  vibrate(host::io::prefs().getInt(ISVIBRATE, 1) == 1);
  ShakeMute(isVibrate);
}

void VibrationController::Impact(HapticPattern type) {
  if (!isVibrate) return;
  host::platform::haptics().play(static_cast<host::platform::Haptic>(type));
}

void VibrationController::onDestroyed() { host::platform::haptics().release(); }
