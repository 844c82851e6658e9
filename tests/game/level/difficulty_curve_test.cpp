#include <gtest/gtest.h>

#include "game/app/LevelCheck.h"

using levelplay::CurveFaults;
using levelplay::LevelDifficulty;

namespace {

// Shares won / close of the random-stroke battery, in level order.
std::vector<LevelDifficulty> curveOf(std::initializer_list<std::pair<double, double>> shares) {
  std::vector<LevelDifficulty> out;
  int level = 1;
  for (const auto& [won, close] : shares) out.push_back({level++, won, close});
  return out;
}

}  // namespace

TEST(DifficultyCurve, FallsWithinTheToleranceOrNamesTheLevelThatRises) {
  struct Case {
    const char* what;
    std::vector<LevelDifficulty> curve;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"the shipped levels' first eight",
       curveOf(
           {{21.8, 21.8}, {18.2, 18.2}, {18.5, 18.8}, {15.0, 16.8}, {7.8, 7.8}, {6.0, 6.0}, {4.0, 4.0}, {4.5, 4.5}}),
       {}},
      {"a rest level exactly at the tolerance", curveOf({{10, 10}, {5, 5}, {6.5, 6.5}}), {}},
      {"equal figures", curveOf({{0, 0}, {0, 0}, {0, 0}}), {}},
      {"one level", curveOf({{3, 3}}), {}},
      {"a hard level first: the next is measured against it, not against the one before",
       curveOf({{2, 2}, {9, 9}, {8, 8}}),
       {"Level2 wins 9.0 % of the random strokes, 7.0 points above Level1's 2.0 %",
        "Level2 brings 9.0 % of them close, 7.0 points above Level1's 2.0 %",
        "Level3 wins 8.0 % of the random strokes, 6.0 points above Level1's 2.0 %",
        "Level3 brings 8.0 % of them close, 6.0 points above Level1's 2.0 %"}},
      {"only the close share rises",
       curveOf({{5, 5}, {4, 8}}),
       {"Level2 brings 8.0 % of them close, 3.0 points above Level1's 5.0 %"}},
      {"a rise just past the tolerance",
       curveOf({{5, 5}, {1, 1}, {2.6, 1}}),
       {"Level3 wins 2.6 % of the random strokes, 1.6 points above Level2's 1.0 %"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CurveFaults(c.curve), c.faults) << c.what;
}

TEST(PrecisionBattery, TheSameKindsAndSizesNearAnyGuideSeeded) {
  std::vector<host::Vec2> guide;
  for (int i = 0; i < 20; ++i) guide.push_back({-3.0f + 0.3f * i, 0.6f});
  const std::vector<levelplay::TrialStroke> a = levelplay::PrecisionStrokes();
  const std::vector<levelplay::TrialStroke> b = levelplay::PrecisionStrokes();
  ASSERT_EQ(a.size(), 38u);
  int noisy = 0, moved = 0, cut = 0, late = 0;
  std::vector<std::vector<host::Vec2>> noisyPaths;
  for (size_t i = 0; i < a.size(); ++i) {
    const levelplay::TrialStroke& s = a[i];
    EXPECT_EQ(s.name, b[i].name);
    EXPECT_TRUE(s.guide) << s.name << " is drawn from the level's guide";
    const std::vector<host::Vec2> drawn = s.reshape ? s.reshape(guide) : guide;
    if (s.reshape) {
      EXPECT_EQ(drawn, b[i].reshape(guide)) << s.name << " is seeded";
    }
    if (s.waitSeconds > 0) {
      ++late;
      EXPECT_GE(s.waitSeconds, 3) << s.name;
    } else if (!s.reshape) {
      ++moved;
      EXPECT_GE(glm::length(s.shift), 0.5f - 1e-5f) << s.name << ": past the forgiving shifts";
    } else if (drawn.size() < guide.size()) {
      ++cut;
      EXPECT_TRUE(drawn.front() == guide.front() || drawn.back() == guide.back()) << s.name;
    } else {
      ++noisy;
      EXPECT_NE(drawn, guide) << s.name;
      noisyPaths.push_back(drawn);
    }
  }
  EXPECT_EQ(noisy, 24);
  EXPECT_EQ(moved, 8);
  EXPECT_EQ(cut, 4);
  EXPECT_EQ(late, 2);
  for (size_t i = 1; i < noisyPaths.size(); ++i) EXPECT_NE(noisyPaths[i], noisyPaths[i - 1]) << "each its own noise";
  for (const levelplay::TrialStroke& s : a)
    if (s.reshape) {
      EXPECT_TRUE(s.reshape({}).empty()) << s.name << " near no guide draws nothing";
    }
}
