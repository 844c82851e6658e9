#pragma once
// Haptics: short vibration patterns for touches, wins and losses.
//
//   host::platform::haptics().play(host::platform::Haptic::LightImpact);
//
// On a desktop (a windowed engine) with a game controller that can rumble, a pattern is played as a few short
// rumble pulses shaped by rumbleShape(); the first pulse starts at once and the rest follow in real time, driven
// from the frame loop. Everywhere else (headless runs, no controller) the pattern is only recorded. Every request is
// recorded, with where it went, so tests and tools can read what the player would have felt.
//
// In the browser build a pattern goes to the Vibration API instead (a phone's browser that has one), pulses and
// pauses as the rumble shape times them.
//
// A new pattern cuts off the rest of the one still playing, as a phone's haptics engine does.

#include <cstdint>
#include <span>
#include <vector>

#include "host/core/engine.h"

struct _SDL_GameController;

namespace host::platform {

/// The patterns a phone's haptics engine knows: selection tick, notification feedback and impacts.
enum class Haptic {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6
};

/// One rumble pulse: motor strengths in [0, 1] (low = the heavy, slow motor; high = the light, fast one), how long it
/// lasts and the pause after it, in milliseconds of real time.
struct RumblePulse {
  float low = 0;
  float high = 0;
  uint32_t ms = 0;
  uint32_t gapMs = 0;
};

/// The pulses `pattern` is played as on a rumbling controller.
std::span<const RumblePulse> rumbleShape(Haptic pattern);

/// One played pattern.
struct HapticPlay {
  Haptic pattern = Haptic::Selection;
  bool rumbled = false;  // sent to a game controller, or to the browser's vibration (else only recorded)
  double at = 0;         // real seconds of the engine's clock
};

class Haptics final : public System {
 public:
  Haptics() = default;
  ~Haptics() override;
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  /// Readies the device's haptics: on a desktop, opens game-controller support so a connected controller is found.
  /// Calls nest: each initialize() wants one release().
  void initialize();
  void release();
  /// Outstanding initialize() calls.
  int initializeCount() const { return m_initCount; }

  /// Plays (or records) `pattern`.
  void play(Haptic pattern);

  /// Whether patterns may go to game controllers. By default: when the current engine has a window.
  void setUseControllers(bool on) {
    m_useControllersSet = true;
    m_useControllers = on;
  }

  /// The patterns played so far, in order: at least the newest kPlayedKept (a long session drops the oldest).
  const std::vector<HapticPlay>& played() const { return m_played; }
  static constexpr size_t kPlayedKept = 1000;
  void clearPlayed() { m_played.clear(); }

  /// Sends the pulses whose time has come.
  void onLateUpdate() override;

 private:
  bool useControllers() const;
  _SDL_GameController* controller();
  void send(const RumblePulse& pulse);
  void closeController();
  static double now();

  std::vector<HapticPlay> m_played;
  int m_initCount = 0;
  bool m_subsystemOpen = false;  // holds one SDL game-controller subsystem reference
  bool m_useControllersSet = false;
  bool m_useControllers = false;
  _SDL_GameController* m_controller = nullptr;
  // The pattern in progress on the controller.
  std::span<const RumblePulse> m_pulses;
  size_t m_nextPulse = 0;
  double m_nextAt = 0;   // real seconds at which m_nextPulse starts
  double m_stopAt = -1;  // real seconds at which the running pulse ends (-1: none runs)
};

/// The game's haptics: the current engine's (asserts the application added them: engine.add<Haptics>()).
Haptics& haptics();

}  // namespace host::platform
