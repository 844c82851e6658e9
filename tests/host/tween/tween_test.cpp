#include "host/tween/tween.h"

#include <gtest/gtest.h>

#include "host/core/engine.h"
#include "host/ui/rect.h"

namespace {

using host::Vec3;
using namespace host::tween;

class TweenTest : public ::testing::Test {
 protected:
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame();
  }
  float scaleX() const { return node->localScale().x; }

  host::Engine engine;  // headless: every frame is 1/60 s of real time
  Tweens& tweens = engine.add<Tweens>();
  host::Node* node = engine.createNode("Target");
};

TEST_F(TweenTest, ScaleTweenReachesItsTargetAndCompletesOnce) {
  int completed = 0;
  scaleTo(node, Vec3(2), 0.5f).setEase(Ease::Linear).onComplete([&] { ++completed; });
  frames(1);  // the tween's first frame shows the start value
  EXPECT_FLOAT_EQ(scaleX(), 1.0f);
  frames(15);  // 0.25 s
  EXPECT_NEAR(scaleX(), 1.5f, 1e-3f);
  frames(20);
  EXPECT_FLOAT_EQ(scaleX(), 2.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.runningCount(), 0u);
}

TEST_F(TweenTest, RealTimeTweenRunsWhileTimeScaleIsZeroAndGameTimeTweenStandsStill) {
  host::Node* other = engine.createNode("Other");
  engine.time().timeScale = 0;
  auto real = scaleTo(node, Vec3(2), 0.5f).setEase(Ease::Linear).setRealTime(true);
  auto game = scaleTo(other, Vec3(2), 0.5f).setEase(Ease::Linear);
  frames(16);
  EXPECT_NEAR(scaleX(), 1.5f, 1e-3f);
  EXPECT_FLOAT_EQ(other->localScale().x, 1.0f);
  frames(30);
  EXPECT_FALSE(real.active());
  EXPECT_TRUE(game.active());
  EXPECT_FLOAT_EQ(other->localScale().x, 1.0f);
  engine.time().timeScale = 1;
  frames(31);
  EXPECT_FALSE(game.active());
  EXPECT_FLOAT_EQ(other->localScale().x, 2.0f);
}

struct KillCase {
  bool complete;
  float expectedScale;
  int expectedCallbacks;
};

class TweenKill : public TweenTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(TweenKill, StopsWhereItIsOrJumpsToTheEnd) {
  int completed = 0;
  auto t = scaleTo(node, Vec3(3), 1.0f).setEase(Ease::Linear).onComplete([&] { ++completed; });
  frames(31);  // half way: scale 2
  t.kill(GetParam().complete);
  EXPECT_FALSE(t.active());
  frames(60);
  EXPECT_NEAR(scaleX(), GetParam().expectedScale, 1e-3f);
  EXPECT_EQ(completed, GetParam().expectedCallbacks);
  t.kill(true);  // a dead handle does nothing
  EXPECT_EQ(completed, GetParam().expectedCallbacks);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutCompleting, TweenKill,
                         ::testing::Values(KillCase{false, 2.0f, 0}, KillCase{true, 3.0f, 1}));

struct LoopCase {
  int loops;
  LoopType type;
  int framesAfterStart;  // 1/60 s each; one loop is 0.5 s = 30 frames
  float expectedScale;
  bool stillRunning;
};

class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, PlayTheirLoopsInTurn) {
  const LoopCase c = GetParam();
  auto t = scaleTo(node, Vec3(2), 0.5f).setEase(Ease::Linear).setLoops(c.loops, c.type);
  frames(1 + c.framesAfterStart);
  EXPECT_NEAR(scaleX(), c.expectedScale, 1e-3f);
  EXPECT_EQ(t.active(), c.stillRunning);
}

INSTANTIATE_TEST_SUITE_P(
    CountYoyoEndless, TweenLoops,
    ::testing::Values(LoopCase{2, LoopType::Restart, 45, 1.5f, true},  // second loop, half way from the start
                      LoopCase{2, LoopType::Yoyo, 45, 1.5f, true},     // second loop, half way back
                      LoopCase{2, LoopType::Yoyo, 70, 1.0f, false},    // an even yoyo ends where it began
                      LoopCase{3, LoopType::Yoyo, 100, 2.0f, false},   // an odd one at the target
                      LoopCase{3, LoopType::Restart, 100, 2.0f, false},
                      LoopCase{-1, LoopType::Yoyo, 615, 1.5f, true}));  // endless: still going after 10 s

TEST_F(TweenTest, PulseSequenceLoopsBackAndForth) {
  Sequence pulse = sequence();
  pulse.append(scaleTo(node, Vec3(0.8f), 0.3f).setEase(Ease::Linear))
      .append(scaleTo(node, Vec3(1.0f), 0.3f).setEase(Ease::Linear));
  pulse.setLoops(-1, LoopType::Yoyo);
  EXPECT_FLOAT_EQ(pulse.duration(), 0.6f);
  EXPECT_EQ(tweens.runningCount(), 1u);  // the sequence drives its parts
  frames(1 + 18);                        // 0.3 s: the bottom of the pulse
  EXPECT_NEAR(scaleX(), 0.8f, 1e-3f);
  frames(18);  // 0.6 s: back to full size
  EXPECT_NEAR(scaleX(), 1.0f, 1e-3f);
  frames(9);  // 0.75 s: on the way back (yoyo), half way down again
  EXPECT_NEAR(scaleX(), 0.9f, 1e-3f);
  pulse.kill();
  EXPECT_EQ(killTweens(node), 0);
}

TEST_F(TweenTest, SequenceRunsCallbacksAndPartsInTimelineOrder) {
  std::vector<std::string> order;
  host::Node* other = engine.createNode("Other");
  Sequence s = sequence();
  s.appendCallback([&] { order.push_back("start"); })
      .append(scaleTo(node, Vec3(2), 0.2f).onComplete([&] { order.push_back("never: parts do not complete alone"); }))
      .appendCallback([&] { order.push_back("after scale"); })
      .join(localMoveTo(other, Vec3(5, 0, 0), 0.1f))
      .appendInterval(0.2f)
      .appendCallback([&] { order.push_back("end"); });
  s.onComplete([&] { order.push_back("complete"); });
  EXPECT_FLOAT_EQ(s.duration(), 0.4f);
  frames(1);
  EXPECT_EQ(order, std::vector<std::string>{"start"});
  frames(3);  // 0.05 s: the joined move runs beside the scale
  EXPECT_NEAR(other->localPosition().x, 5.0f * evaluate(kDefaultEase, 0.5f), 1e-3f);
  frames(10);  // 0.217 s
  EXPECT_FLOAT_EQ(scaleX(), 2.0f);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "after scale"}));
  frames(20);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "after scale", "end", "complete"}));
}

TEST_F(TweenTest, ExclusiveTweenReplacesTheRunningOneOfTheSameProperty) {
  auto first = scaleTo(node, Vec3(5), 1.0f);
  auto move = localMoveTo(node, Vec3(1, 0, 0), 1.0f);
  frames(10);
  auto second = scaleTo(node, Vec3(1), 0.5f).exclusive();
  EXPECT_FALSE(first.active());
  EXPECT_TRUE(move.active());  // another property of the same node is left alone
  frames(40);
  EXPECT_FLOAT_EQ(scaleX(), 1.0f);
}

TEST_F(TweenTest, TweenOfADestroyedNodeEndsSilently) {
  int completed = 0;
  auto t = scaleTo(node, Vec3(2), 0.5f).onComplete([&] { ++completed; });
  frames(5);
  node->destroy();
  frames(60);
  EXPECT_FALSE(t.active());
  EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, ATweenWhoseUpdateDestroysItsTargetAtOnceEndsThere) {
  // The update hook frees the target (and the component that made the tween, with it): the completion hook of
  // the same step would read freed memory.
  struct Owner : host::Component {
    int completed = 0;
  };
  auto* owner = node->addComponent<Owner>();
  int* outside = nullptr;
  scaleTo(node, Vec3(2), 0)
      .onUpdate([this] { engine.destroyImmediate(node); })
      .onComplete([owner, &outside] { outside = &++owner->completed; });
  frames(2);
  EXPECT_EQ(outside, nullptr);
  EXPECT_EQ(tweens.runningCount(), 0u);
}

TEST_F(TweenTest, RotationTakesTheShortWayRound) {
  node->setLocalEulerAngles(Vec3(0, 350, 0));
  localRotateTo(node, Vec3(0, 10, 0), 1.0f).setEase(Ease::Linear);
  frames(31);
  const float y = node->localEulerAngles().y;
  EXPECT_TRUE(y < 0.5f || y > 359.5f) << y;
  frames(31);
  EXPECT_NEAR(node->localEulerAngles().y, 10.0f, 1e-2f);
}

TEST_F(TweenTest, AnchoredPositionAndValueTweensFollowTheirCurves) {
  auto* rect = node->addComponent<host::ui::Rect>();
  rect->setAnchoredPosition({0, 100});
  anchoredPositionTo(rect, {0, 300}, 1.0f).setEase(Ease::OutQuint).setRealTime(true);
  float value = 0;
  valueTo(10, 20, 1.0f, [&](float v) { value = v; }).setEase(Ease::Linear).setDelay(0.5f);
  frames(31);
  EXPECT_NEAR(rect->anchoredPosition().y, 100 + 200 * 0.96875f, 0.05f);
  EXPECT_FLOAT_EQ(value, 10.0f);  // still waiting out its delay: shows its start
  frames(30);
  EXPECT_NEAR(value, 15.0f, 1e-3f);
}

}  // namespace
