#include <gtest/gtest.h>

#include "host/core/engine.h"

using namespace host;

namespace {
struct FixedCounter : Component {
  int fixed = 0;
  void fixedUpdate() override { ++fixed; }
};
}  // namespace

TEST(Time, FixedStepsFollowTheTimeScale) {
  struct Case {
    float scale;
    int frames;
    int expectedSteps;
  };
  // 1/60 s frames: 60 frames are 1 s of real time = 50 steps of 0.02 s at scale 1.
  const Case cases[] = {{1.0f, 60, 50}, {0.5f, 60, 25}, {0.0f, 60, 0}, {2.0f, 30, 50}};
  for (const Case& c : cases) {
    Engine engine;
    auto* counter = engine.createNode("N")->addComponent<FixedCounter>();
    engine.time().timeScale = c.scale;
    engine.run(c.frames);
    EXPECT_NEAR(counter->fixed, c.expectedSteps, 1) << "scale " << c.scale;
  }
}

TEST(Time, GameTimeStandsStillAtScaleZeroWhileRealTimeRuns) {
  Engine engine;
  engine.time().timeScale = 0;
  engine.run(30);
  EXPECT_DOUBLE_EQ(engine.time().time, 0.0);
  EXPECT_NEAR(engine.time().realtime, 0.5, 1e-9);
}

TEST(Time, SimulatedClockGivesFileTimeThatAdvancesWithFrames) {
  auto clock = std::make_unique<SimulatedClock>(0.5);
  clock->setFileTime(kUnixEpochFileTime);
  Engine engine(EngineSettings{}, std::move(clock));
  engine.run(2);
  EXPECT_EQ(fileTimeNow(), kUnixEpochFileTime + kFileTimePerSecond);
}
