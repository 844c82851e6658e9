#pragma once
// Ink: how much stroke a level's solution takes, and the stars a win earns for it.
//
// A level's par is the length of its guide path (the stroke that solves it); a win earns
//   3 stars with a stroke no longer than kThreeStarRatio × par,
//   2 stars with one no longer than kTwoStarRatio × par,
//   1 star otherwise.
// A level may place a LevelInk component (on its root or any node of its template) to give its par outright
// instead of the guide's length, or an ink budget: a stroke that has used the budget lays no more blocks.
//
//   {"name": "Level12", "components": [{"type": "LevelInk", "budget": 9.5}], "children": [...]}

#include <vector>

#include "host/core/component.h"
#include "host/core/math.h"

namespace level {

/// A stroke within this share of its level's par earns three stars, within kTwoStarRatio two, else one.
constexpr float kThreeStarRatio = 1.2f;
constexpr float kTwoStarRatio = 2.0f;
/// The most stars a win earns.
constexpr int kMostStars = 3;

/// The stars a won stroke of `ink` world units earns on a level whose par is `par` (1 to 3). A level without a par
/// (no guide path) gives every win three stars.
int StarsForInk(float ink, float par);

/// The length of the polyline through `points` (world units; NaN and infinite segments count nothing).
float PathLength(const std::vector<host::Vec3>& points);
/// `length` plus the step from `from` to `to` (a step of no finite length adds nothing): PathLength one step at a time.
double AddPathStep(double length, const host::Vec3& from, const host::Vec3& to);

}  // namespace level

/// A level's own ink rule, read by the level controller when the level is built.
class LevelInk : public host::Component {
 public:
  /// The ink (world units of stroke) after which the stroke stops laying blocks; 0: no budget.
  float budget = 0;
  /// The three-star par (world units); 0: the length of the level's guide path.
  float par = 0;
};
