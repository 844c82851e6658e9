#include <gtest/gtest.h>

#include <vector>

#include "game/core/Tools.h"
#include "game/core/timecounter.h"
#include "game/level/GamingManager.h"
#include "host/core/engine.h"

namespace {
// 1/60 s frames; calls are recorded as the real time at which they happened.
class Timers : public ::testing::Test {
 protected:
  Timers() { controller = engine.createNode("Boot")->addComponent<GamingManager>(); }
  double now() { return engine.time().realtime; }
  void runSeconds(double s) { engine.run(static_cast<int64_t>(s * 60 + 0.5)); }
  host::Engine engine;
  GamingManager* controller;
};
}  // namespace

TEST_F(Timers, RepeatingTimerCallsAtTheExpectedMoments) {
  struct Case {
    bool firstAtOnce;
    std::vector<double> ticks;
  };
  const Case cases[] = {{true, {0, 1, 2}}, {false, {1, 2, 3}}};
  for (const Case& c : cases) {
    std::vector<double> ticks;
    int ends = 0;
    const double t0 = now();
    auto t = timecounter::Make(
        1, 3, [&] { ticks.push_back(now() - t0); }, [&] { ++ends; }, c.firstAtOnce, false);
    t->startgo();
    runSeconds(5);
    ASSERT_EQ(ticks.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 0.02);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(t->startfunc.running());
  }
}

TEST_F(Timers, RealTimeOnceTimerFiresWhileTheScaleIsZeroButDelayDealWaits) {
  engine.time().timeScale = 0;
  int once = 0, delayed = 0;
  auto t = timecounter::Make(
      1, 1, [&] { ++once; }, nullptr, true, false);
  t->callonce();
  controller->startRoutine(Tools::DelayDeal(2, [&] { ++delayed; }));
  runSeconds(1.05);
  EXPECT_EQ(once, 1);
  runSeconds(5);
  EXPECT_EQ(delayed, 0);
  engine.time().timeScale = 1;
  runSeconds(2.05);
  EXPECT_EQ(delayed, 1);
}

TEST_F(Timers, StoppingEndsTimersWithoutCallingPendingCallbacks) {
  int once = 0, ticks = 0, ends = 0;
  auto pending = timecounter::Make(
      1, 1, [&] { ++once; }, nullptr, true, false);
  pending->callonce();
  auto endless = timecounter::Make(
      0.5f, 0, [&] { ++ticks; }, [&] { ++ends; }, true, false);
  endless->startgo();
  runSeconds(0.5);
  pending->stopcour();
  runSeconds(10);
  EXPECT_EQ(once, 0);
  EXPECT_EQ(ticks, 22);  // at 0, 0.5 ... 10.5 s
  endless->stopcour();
  runSeconds(2);
  EXPECT_EQ(ticks, 22);
  EXPECT_EQ(ends, 0);
}

TEST_F(Timers, FrameModeTimerTicksEveryFrameAndIgnoresItsCount) {
  int ticks = 0;
  auto t = timecounter::Make(
      0, 3, [&] { ++ticks; }, nullptr, true, false);
  t->startgo();
  engine.run(10);
  EXPECT_EQ(ticks, 11);  // once inside startgo, then once per frame
  t->stopcour();
}

TEST(TimersWithoutController, NothingIsEverCalled) {
  host::Engine engine;
  int calls = 0;
  auto t = timecounter::Make(
      0.1f, 1, [&] { ++calls; }, nullptr, true, false);
  t->callonce();
  t->startgo();
  engine.run(60);
  EXPECT_EQ(calls, 0);
}

TEST_F(Timers, TimersDieWithTheLevelController) {
  int calls = 0;
  auto t = timecounter::Make(
      1, 1, [&] { ++calls; }, nullptr, true, false);
  t->callonce();
  controller->node()->destroy();
  runSeconds(2);
  EXPECT_EQ(calls, 0);
}
