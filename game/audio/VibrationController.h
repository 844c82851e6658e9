#pragma once
// The vibration switch and the haptic feedback of play.
//
// The switch is the integer preference "ISVIBRATE" (1 on, 0 off; a missing one counts as on). It is read when the
// controller starts and written at once whenever the player changes it, so it survives a restart. The pause and
// settings pages listen on ShakeMute to keep their toggles in step.
//
// One controller is registered at a time; a second one destroys itself and leaves the first in place.

#include "game/audio/HapticPattern.h"
#include "game/core/DelegateMgr.h"
#include "host/core/component.h"
#include "host/core/object.h"
#include "host/core/context.h"

class VibrationController : public host::Component {
 public:
  /// The registered controller, or absent.
  static inline host::PerEngine<host::Weak<VibrationController>> instance;
  /// The vibration switch; false until a controller starts.
  static inline host::PerEngine<bool> isVibrate = false;
  /// Told the switch's value whenever it is read at start or changed. Starts with one listener that does nothing.
  static inline host::PerEngine<DelegateMgr::OnePrarm<bool>> ShakeMute = [] {
    DelegateMgr::OnePrarm<bool> slot;
    slot += [](bool) {};
    return slot;
  }();
  /// The preference that keeps the switch.
  static constexpr const char* ISVIBRATE = "ISVIBRATE";

  /// The switch.
  static bool vibrate() { return isVibrate; }
  /// Changes the switch: a different value is kept, told to ShakeMute and written to the preferences at once; the
  /// value it already has changes nothing.
  static void vibrate(bool on);
  /// Reads the switch again from the preference and tells ShakeMute.
  static void GetShakeState();

  /// Plays `type` on the device's haptics when the switch is on.
  void Impact(HapticPattern type);

  void onCreated() override;
  void start() override;
  void onDestroyed() override;
};
