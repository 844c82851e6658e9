// The window's frame pacer on a clock of the test's own: a swap that returns at once gets frames one period apart,
// a swap that waits for the display is left alone, and a late frame is not followed by a burst.
#include <gtest/gtest.h>

#include <vector>

#include "host/render/frame_pacer.h"

namespace {

using host::render::FramePacer;

constexpr double kPeriod = 1.0 / 60;

// A game loop on a clock that moves only when a frame's work, its swap or the pacer's sleep says so.
struct Loop {
  double now = 0;
  std::vector<double> swapsEnded;  // when each afterSwap returned
  FramePacer pacer{kPeriod, [this] { return now; }, [this](double until) {
                     if (until > now) now = until;
                   }};

  // One frame: `work` seconds of game and drawing, then a swap that takes `swap` seconds.
  void frame(double work, double swap) {
    now += work + swap;
    pacer.afterSwap();
    swapsEnded.push_back(now);
  }
  double lastInterval() const { return swapsEnded.back() - swapsEnded[swapsEnded.size() - 2]; }
};

TEST(FramePacer, ASwapThatDoesNotWaitGetsFramesOneDisplayPeriodApart) {
  Loop loop;
  for (int i = 0; i <= FramePacer::kProbeFrames; ++i) loop.frame(0.001, 0);
  ASSERT_TRUE(loop.pacer.limiting());
  for (int i = 0; i < 120; ++i) {
    loop.frame(0.001, 0);
    EXPECT_NEAR(loop.lastInterval(), kPeriod, 1e-9);
  }
  // Two seconds of frames take two seconds, not a few milliseconds.
  EXPECT_NEAR(loop.swapsEnded.back() - loop.swapsEnded[FramePacer::kProbeFrames], 120 * kPeriod, 1e-6);
}

TEST(FramePacer, ASwapThatWaitsForTheDisplayIsLeftAlone) {
  struct Case {
    const char* what;
    double work;                // seconds of game and drawing a frame
    double (*swap)(int frame);  // seconds the swap of that frame blocks
  };
  const Case cases[] = {
      {"vsync: the swap waits out the period", 0.004, [](int) { return kPeriod - 0.004; }},
      {"a slow game at half the rate", 0.030, [](int) { return 2 * kPeriod - 0.030; }},
      {"a driver that queues three frames, then waits", 0.002, [](int f) { return f < 3 ? 0 : kPeriod - 0.002; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Loop loop;
    for (int i = 0; i < FramePacer::kProbeFrames * 10; ++i) loop.frame(c.work, c.swap(i));
    EXPECT_FALSE(loop.pacer.limiting());
  }
}

TEST(FramePacer, ALateFrameEndsAtOnceAndTheNextOnesKeepThePeriodWithoutABurst) {
  Loop loop;
  for (int i = 0; i <= FramePacer::kProbeFrames; ++i) loop.frame(0, 0);
  ASSERT_TRUE(loop.pacer.limiting());
  loop.frame(0.1, 0);  // a hitch of six periods
  EXPECT_NEAR(loop.lastInterval(), 0.1, 1e-9);
  for (int i = 0; i < 5; ++i) {
    loop.frame(0.001, 0);
    EXPECT_NEAR(loop.lastInterval(), kPeriod, 1e-9) << "frame " << i << " after the hitch";
  }
}

TEST(FramePacer, ADisplayThatGivesNoRateIsPacedAtSixtyFramesASecond) {
  EXPECT_DOUBLE_EQ(FramePacer(0).period(), 1.0 / 60);
  EXPECT_DOUBLE_EQ(FramePacer(1.0 / 144).period(), 1.0 / 144);
}

}  // namespace
