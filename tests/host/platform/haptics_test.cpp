#include <gtest/gtest.h>

#include <SDL.h>

#include "host/platform/haptics.h"

using namespace host;
using namespace host::platform;

namespace {

/// What a rumble motor was told, and when.
struct MotorCall {
  Uint16 low, high;
  double at;
};
std::vector<MotorCall> g_motor;

int SDLCALL recordRumble(void*, Uint16 low, Uint16 high) {
  g_motor.push_back({low, high, Engine::current() ? Engine::current()->time().realtime : -1});
  return 0;
}

/// A game controller that SDL treats like a real pad: a virtual joystick with rumble motors.
struct VirtualPad {
  int index = -1;
  VirtualPad() {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    desc.Rumble = recordRumble;
    index = SDL_JoystickAttachVirtualEx(&desc);
  }
  ~VirtualPad() {
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
};

}  // namespace

TEST(Haptics, HeadlessRunsRecordEveryPatternWithoutTouchingADevice) {
  Engine engine;  // headless
  Haptics& h = engine.add<Haptics>();
  h.initialize();
  for (Haptic p : {Haptic::LightImpact, Haptic::Success, Haptic::Failure}) h.play(p);
  ASSERT_EQ(h.played().size(), 3u);
  EXPECT_EQ(h.played()[1].pattern, Haptic::Success);
  for (const HapticPlay& p : h.played()) EXPECT_FALSE(p.rumbled);
  h.release();
  EXPECT_EQ(h.initializeCount(), 0);
}

TEST(Haptics, ALongSessionKeepsOnlyTheNewestPatterns) {
  // A vibration on every block laid and every result: hours of play must not grow the record for ever.
  Engine engine;
  Haptics& h = engine.add<Haptics>();
  const size_t plays = 5 * Haptics::kPlayedKept + 7;
  for (size_t i = 0; i < plays; ++i) h.play(i % 2 ? Haptic::Selection : Haptic::LightImpact);
  h.play(Haptic::Failure);
  EXPECT_GE(h.played().size(), Haptics::kPlayedKept);
  EXPECT_LE(h.played().size(), 2 * Haptics::kPlayedKept);
  EXPECT_EQ(h.played().back().pattern, Haptic::Failure) << "the newest is kept";
  EXPECT_EQ(h.played()[h.played().size() - 2].pattern, plays % 2 ? Haptic::LightImpact : Haptic::Selection)
      << "in order";
}

TEST(Haptics, AControllerRumblesEachPatternAsItsShapeOverTime) {
  VirtualPad pad;
  ASSERT_GE(pad.index, 0) << SDL_GetError();
  Engine engine(EngineSettings{}, std::make_unique<SimulatedClock>(0.01));  // 10 ms frames
  Haptics& h = engine.add<Haptics>();
  h.setUseControllers(true);
  h.initialize();
  for (Haptic pattern : {Haptic::Selection, Haptic::Success, Haptic::Warning, Haptic::Failure, Haptic::LightImpact,
                         Haptic::MediumImpact, Haptic::HeavyImpact}) {
    SCOPED_TRACE(static_cast<int>(pattern));
    g_motor.clear();
    h.play(pattern);
    EXPECT_TRUE(h.played().back().rumbled);
    const double start = engine.time().realtime;
    for (int i = 0; i < 60; ++i) engine.runFrame();  // 0.6 s: every shape is over by then

    const auto shape = rumbleShape(pattern);
    std::vector<MotorCall> pulses;  // SDL also reports the stops it makes after each pulse's time
    for (const MotorCall& c : g_motor)
      if (c.low || c.high) pulses.push_back(c);
    ASSERT_EQ(pulses.size(), shape.size());
    double due = start;
    for (size_t i = 0; i < shape.size(); ++i) {
      EXPECT_NEAR(pulses[i].low / 65535.0, shape[i].low, 1e-3);
      EXPECT_NEAR(pulses[i].high / 65535.0, shape[i].high, 1e-3);
      EXPECT_NEAR(pulses[i].at, due, 0.0105);  // within a frame of its time
      due += (shape[i].ms + shape[i].gapMs) / 1000.0;
    }
  }
  h.release();
}

TEST(Haptics, ANewPatternCutsOffTheRestOfTheOldOne) {
  VirtualPad pad;
  ASSERT_GE(pad.index, 0) << SDL_GetError();
  Engine engine(EngineSettings{}, std::make_unique<SimulatedClock>(0.01));
  Haptics& h = engine.add<Haptics>();
  h.setUseControllers(true);
  g_motor.clear();
  h.play(Haptic::Failure);  // three pulses over a quarter second
  engine.runFrame();
  h.play(Haptic::LightImpact);
  for (int i = 0; i < 40; ++i) engine.runFrame();
  std::vector<Uint16> highs;
  for (const MotorCall& c : g_motor)
    if (c.low || c.high) highs.push_back(c.high);
  const auto fail = rumbleShape(Haptic::Failure)[0], light = rumbleShape(Haptic::LightImpact)[0];
  EXPECT_EQ(highs, (std::vector<Uint16>{static_cast<Uint16>(std::lround(fail.high * 65535)),
                                        static_cast<Uint16>(std::lround(light.high * 65535))}));
}
