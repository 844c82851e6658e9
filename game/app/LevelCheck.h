#pragma once
// The level checker (`inkway --check-levels`): plays every level headless, each trial in a fresh engine with a
// fresh save, and judges it by the result page the level controller asks for:
//   - drawing the level's guide path must win (the result page is asked for with [true, ...]);
//   - drawing nothing must not win within 20 seconds;
//   - a straight horizontal stroke along the bottom of the screen must not win.
// It prints one line per level and answers non-zero when any level fails.

#include <cstdint>
#include <string>
#include <vector>

#include "game/app/Application.h"

namespace levelplay {

enum class TrialStroke { Guide, Nothing, Bottom };

struct TrialResult {
  bool built = false;  // the level was built and armed
  bool resultAsked = false;
  bool won = false;    // the result page was asked for with [true, ...]
  double seconds = 0;  // game seconds from the release (or the arming) to the request, or to the time limit
  int64_t frame = 0;   // the engine's frame count when the result was asked for (the same run gives the same one)
  std::vector<std::string> errors;  // error lines logged during the trial
};

/// Plays `level` once in a fresh headless application built from `base` (the run's --log and --cdn) whose data
/// directory is `dataDir` (emptied first), drawing `stroke`, for at most `limitSeconds` of game time after it.
TrialResult PlayTrial(int level, TrialStroke stroke, const std::string& dataDir, double limitSeconds = 20,
                      const ApplicationOptions& base = {});

/// Checks levels first..last, each trial in an application built from `base`, and prints a line per level to
/// standard output; 0 when all pass, else 1.
int CheckLevels(int first, int last, const ApplicationOptions& base = {});

/// The number of levels the content has (Levels/Level1 ... in the built packs), counted from 1.
int BuiltLevelCount();

}  // namespace levelplay
