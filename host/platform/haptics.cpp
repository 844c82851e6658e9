#include "host/platform/haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "host/core/kept_record.h"
#include "host/core/log.h"

namespace host::platform {
namespace {

// Light taps are short and on the fast motor; heavier feedback adds the slow motor. Notification patterns are
// rhythms a player tells apart without looking: success rises (weak, strong), warning is two even knocks, failure
// three heavy ones.
constexpr std::array<RumblePulse, 1> kSelection{{{0.0f, 0.35f, 20, 0}}};
constexpr std::array<RumblePulse, 2> kSuccess{{{0.2f, 0.5f, 40, 70}, {0.5f, 0.9f, 70, 0}}};
constexpr std::array<RumblePulse, 2> kWarning{{{0.5f, 0.6f, 60, 90}, {0.5f, 0.6f, 60, 0}}};
constexpr std::array<RumblePulse, 3> kFailure{{{0.8f, 0.7f, 70, 60}, {0.8f, 0.7f, 70, 60}, {0.9f, 0.8f, 110, 0}}};
constexpr std::array<RumblePulse, 1> kLight{{{0.1f, 0.45f, 25, 0}}};
constexpr std::array<RumblePulse, 1> kMedium{{{0.45f, 0.65f, 35, 0}}};
constexpr std::array<RumblePulse, 1> kHeavy{{{1.0f, 0.9f, 50, 0}}};

Uint16 motor(float strength) { return static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF)); }

}  // namespace

std::span<const RumblePulse> rumbleShape(Haptic pattern) {
  switch (pattern) {
    case Haptic::Selection:
      return kSelection;
    case Haptic::Success:
      return kSuccess;
    case Haptic::Warning:
      return kWarning;
    case Haptic::Failure:
      return kFailure;
    case Haptic::LightImpact:
      return kLight;
    case Haptic::MediumImpact:
      return kMedium;
    case Haptic::HeavyImpact:
      return kHeavy;
  }
  return {};
}

Haptics::~Haptics() {
  if (m_controller) SDL_GameControllerRumble(m_controller, 0, 0, 0);
  closeController();
  if (m_subsystemOpen) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

double Haptics::now() { return Engine::current() ? Engine::current()->time().realtime : 0.0; }

bool Haptics::useControllers() const {
  if (m_useControllersSet) return m_useControllers;
  return Engine::current() && !Engine::current()->headless();
}

void Haptics::initialize() {
  ++m_initCount;
  if (useControllers()) controller();  // opens controller support and finds a connected pad early
}

void Haptics::release() {
  if (m_initCount == 0) return;
  if (--m_initCount == 0) {
    m_pulses = {};
    m_stopAt = -1;
    closeController();
  }
}

void Haptics::closeController() {
  if (m_controller) SDL_GameControllerClose(m_controller);
  m_controller = nullptr;
}

_SDL_GameController* Haptics::controller() {
  if (!m_subsystemOpen) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      logWarning(std::string("haptics: no game-controller support: ") + SDL_GetError());
      return nullptr;
    }
    m_subsystemOpen = true;
  }
  if (m_controller && SDL_GameControllerGetAttached(m_controller)) return m_controller;
  closeController();
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* pad = SDL_GameControllerOpen(i);
    if (pad && SDL_GameControllerHasRumble(pad)) {
      m_controller = pad;
      logInfo(std::string("haptics: rumbling on ") +
              (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "a game controller"));
      break;
    }
    if (pad) SDL_GameControllerClose(pad);
  }
  return m_controller;
}

void Haptics::send(const RumblePulse& pulse) {
  // The pulse is also stopped explicitly at its end (onLateUpdate), so its length does not depend on how often
  // the platform events are pumped.
  if (m_controller) SDL_GameControllerRumble(m_controller, motor(pulse.low), motor(pulse.high), pulse.ms + 20);
}

#ifdef __EMSCRIPTEN__
// In the browser a pattern is one call of the Vibration API, its pulses and pauses in milliseconds; false where
// the browser has none (or refuses, as most do before the first tap).
EM_JS(int, inkway_vibrate, (const uint32_t* ms, int count), {
  if (!navigator.vibrate) return 0;
  return navigator.vibrate(Array.from(HEAPU32.subarray(ms >> 2, (ms >> 2) + count))) ? 1 : 0;
});

void Haptics::play(Haptic pattern) {
  bool vibrated = false;
  if (useControllers()) {
    std::vector<uint32_t> ms;
    for (const RumblePulse& p : rumbleShape(pattern)) {
      ms.push_back(p.ms);
      ms.push_back(p.gapMs);
    }
    vibrated = inkway_vibrate(ms.data(), static_cast<int>(ms.size())) != 0;
  }
  appendKeepingNewest(m_played, HapticPlay{pattern, vibrated, now()}, kPlayedKept);
}
#else
void Haptics::play(Haptic pattern) {
  const bool rumble = useControllers() && controller() != nullptr;
  appendKeepingNewest(m_played, HapticPlay{pattern, rumble, now()}, kPlayedKept);
  if (!rumble) return;
  m_pulses = rumbleShape(pattern);
  m_nextPulse = 0;
  m_nextAt = now();
  onLateUpdate();  // the first pulse starts at once
}
#endif

void Haptics::onLateUpdate() {
  const double t = now();
  if (m_stopAt >= 0 && t >= m_stopAt) {
    if (m_controller) SDL_GameControllerRumble(m_controller, 0, 0, 0);
    m_stopAt = -1;
  }
  if (m_nextPulse < m_pulses.size() && t >= m_nextAt) {
    const RumblePulse& p = m_pulses[m_nextPulse++];
    send(p);
    m_stopAt = m_nextAt + p.ms / 1000.0;
    m_nextAt += (p.ms + p.gapMs) / 1000.0;
  }
}

Haptics& haptics() { return engine().get<Haptics>(); }

}  // namespace host::platform
