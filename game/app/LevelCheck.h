#pragma once
// The level checker (`inkway --check-levels`): plays every level headless, each trial in a fresh engine with a fresh
// save, and judges it by the attempt's outcome. A level passes when:
//   - drawing its guide path wins;
//   - the guide path shifted by 0.3 world units up, down, left and right still wins (levels are forgiving);
//   - every stroke of a battery of lazy strokes loses (a tap in the sky, a dash in the middle, a vertical bar, a
//     circle, a scribble over the car, ...); each of them must really lay blocks and release the car, or the trial
//     proves nothing and fails;
//   - a replay of the guide path's attempt ends with the same outcome at the same fixed step;
//   - every attempt ends, won or lost, within its bound (an attempt with no result fails).
// It prints one line per level saying what failed, and answers non-zero when any level fails.

#include <string>
#include <vector>

#include "game/app/Application.h"
#include "game/level/AttemptRecord.h"
#include "host/core/math.h"

namespace levelplay {

/// What a trial draws: points on the stroke plane (world x, y), or a recorded attempt to replay.
struct TrialStroke {
  std::string name;
  std::vector<host::Vec2> points;  // world units on the stroke plane, drawn one a frame
  bool guide = false;              // the level's guide path (its points, moved by `shift`)
  host::Vec2 shift{0};
  const AttemptRecord* replay = nullptr;
};

struct TrialResult {
  bool built = false;     // the level was built and armed
  bool released = false;  // the stroke was released (the car drove)
  size_t blocks = 0;      // blocks laid
  bool decided = false;   // the attempt ended, won or lost
  bool won = false;
  double seconds = 0;               // game seconds from the release to the outcome, or to the bound
  AttemptRecord record;             // the attempt as played
  std::vector<std::string> errors;  // error lines logged during the trial
};

/// How long (game seconds after the release) a trial waits for the outcome: past the game's own attempt limit.
constexpr double kTrialBoundSeconds = 40;

/// Plays `level` once in a fresh headless application built from `base` (the run's --log and --cdn) whose data
/// directory is `dataDir` (emptied first), drawing `stroke`, for at most `limitSeconds` of game time after the release.
TrialResult PlayTrial(int level, const TrialStroke& stroke, const std::string& dataDir,
                      double limitSeconds = kTrialBoundSeconds, const ApplicationOptions& base = {});

/// The lazy strokes every level must lose, spread over the level (world points on the stroke plane).
std::vector<TrialStroke> LazyStrokes();

/// Checks levels first..last, each trial in an application built from `base`, and prints a line per level to
/// standard output; 0 when all pass, else 1.
int CheckLevels(int first, int last, const ApplicationOptions& base = {});

/// The number of levels the content has (Levels/Level1 ... in the built packs), counted from 1.
int BuiltLevelCount();

}  // namespace levelplay
