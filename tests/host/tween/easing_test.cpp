#include "host/tween/easing.h"

#include <gtest/gtest.h>

using host::tween::Ease;

struct EaseSample {
  Ease ease;
  float t;
  float expected;
};

class EasingAtSamplePoints : public ::testing::TestWithParam<EaseSample> {};

TEST_P(EasingAtSamplePoints, GiveTheCurveValue) {
  const EaseSample s = GetParam();
  EXPECT_NEAR(host::tween::evaluate(s.ease, s.t), s.expected, 1e-4f) << host::tween::easeName(s.ease) << " at " << s.t;
}

INSTANTIATE_TEST_SUITE_P(
    Curves, EasingAtSamplePoints,
    ::testing::Values(EaseSample{Ease::Linear, 0.0f, 0.0f}, EaseSample{Ease::Linear, 0.3f, 0.3f},
                      EaseSample{Ease::Linear, 1.0f, 1.0f},
                      // quintic out: 1 - (1 - t)^5
                      EaseSample{Ease::OutQuint, 0.2f, 0.67232f}, EaseSample{Ease::OutQuint, 0.5f, 0.96875f},
                      EaseSample{Ease::OutQuint, 1.0f, 1.0f},
                      // the default ease: quadratic out, 1 - (1 - t)^2
                      EaseSample{host::tween::kDefaultEase, 0.5f, 0.75f},
                      EaseSample{host::tween::kDefaultEase, 0.1f, 0.19f}, EaseSample{Ease::InQuad, 0.5f, 0.25f},
                      EaseSample{Ease::InOutQuad, 0.25f, 0.125f}, EaseSample{Ease::InOutQuad, 0.75f, 0.875f},
                      EaseSample{Ease::InCubic, 0.5f, 0.125f}, EaseSample{Ease::OutSine, 0.5f, 0.70711f},
                      EaseSample{Ease::OutBounce, 1.0f, 1.0f}, EaseSample{Ease::OutBounce, 0.5f, 0.765625f},
                      // overshooting curves still start at 0 and end at 1
                      EaseSample{Ease::OutBack, 1.0f, 1.0f}, EaseSample{Ease::InBack, 0.0f, 0.0f},
                      EaseSample{Ease::OutElastic, 1.0f, 1.0f},
                      // progress outside 0..1 is clamped
                      EaseSample{Ease::OutQuint, 1.5f, 1.0f}, EaseSample{Ease::InQuad, -1.0f, 0.0f}));

TEST(EaseNames, RoundTripAndRejectUnknownNames) {
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const auto e = static_cast<Ease>(i);
    EXPECT_EQ(host::tween::easeFromName(host::tween::easeName(e)), e);
  }
  EXPECT_EQ(host::tween::easeFromName("Default"), host::tween::kDefaultEase);
  EXPECT_FALSE(host::tween::easeFromName("OutQuintic").has_value());
}
