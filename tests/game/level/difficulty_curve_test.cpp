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
      {"the shipped levels' first eight", curveOf({{21.8, 21.8}, {18.2, 18.2}, {18.5, 18.8}, {15.0, 16.8}, {7.8, 7.8},
                                                  {6.0, 6.0}, {4.0, 4.0}, {4.5, 4.5}}),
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
      {"only the close share rises", curveOf({{5, 5}, {4, 8}}),
       {"Level2 brings 8.0 % of them close, 3.0 points above Level1's 5.0 %"}},
      {"a rise just past the tolerance", curveOf({{5, 5}, {1, 1}, {2.6, 1}}),
       {"Level3 wins 2.6 % of the random strokes, 1.6 points above Level2's 1.0 %"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CurveFaults(c.curve), c.faults) << c.what;
}
