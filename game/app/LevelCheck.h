#pragma once
// The level checker (`inkway --check-levels`): plays every level headless, each trial in a fresh engine with a fresh
// save, and judges it by the attempt's outcome. A level passes when:
//   - drawing its guide path wins;
//   - drawing it after looking at the level for a while wins too (the cars have settled and the brakes are off:
//     a level must not depend on how quickly the player draws);
//   - the guide path shifted by 0.3 world units up, down, left and right still wins (levels are forgiving), and on
//     the first levels (kForgivingLevels) shifted by 0.5 as well;
//   - every stroke of a battery of lazy strokes loses (a tap in the sky, a dash in the middle, a vertical bar, a
//     circle, a scribble over the car, ...); each of them must really lay blocks and release the car, or the trial
//     proves nothing and fails;
//   - the lazy strokes placed from the car and the flag lose too: a straight line from the car to the flag, a flat
//     road at the car's height, taps and 1 m dashes around the screen (PlacedLazyStrokes);
//   - the previous level's guide loses, and no other built level has the same guide (BuiltLevelGuides);
//   - a replay of the guide path's attempt ends with the same outcome at the same fixed step;
//   - every attempt ends, won or lost, within its bound (an attempt with no result fails).
// It prints one line per level saying what failed, and answers non-zero when any level fails. The trials run side by
// side on threads of the process (`--jobs N`, by default one per core), with the same lines as one at a time. With a battery size
// above 0 it also plays that many seeded random strokes on each level (one application per level, as a player
// retrying) and prints the level's difficulty: how many of them won, and how many carried the car past half way.

#include <functional>
#include <random>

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
  double waitSeconds = 0;  // how long the player looks at the armed level before drawing
  const AttemptRecord* replay = nullptr;
  /// With `guide`: what becomes of the guide's world points (after `shift`) before they are drawn, e.g. noise or a
  /// cut; none draws them as they are.
  std::function<std::vector<host::Vec2>(std::vector<host::Vec2>)> reshape;
  /// Drawn where the level puts its car and its flag instead of at `points` (the car's body and the flag's foot in
  /// world units, read once the level is armed).
  std::function<std::vector<host::Vec2>(host::Vec2 car, host::Vec2 flag)> placed;
  /// Laying nothing is no fault (a tap "anywhere" that falls on a wall does nothing, as for a player).
  bool mayLayNothing = false;
};

struct TrialResult {
  bool built = false;     // the level was built and armed
  bool released = false;  // the stroke was released (the car drove)
  size_t blocks = 0;      // blocks laid
  bool decided = false;   // the attempt ended, won or lost
  bool won = false;
  double seconds = 0;               // game seconds from the release to the outcome, or to the bound
  AttemptRecord record;             // the attempt as played
  std::vector<host::Vec2> drawn;    // the points drawn (world units; the guide's as resampled, shifted, reshaped)
  std::vector<std::string> errors;  // error lines logged during the trial
};

/// Levels 1 to this one must also win with the guide path shifted by 0.5 (the teaching levels forgive more).
constexpr int kForgivingLevels = 5;

/// How long (game seconds after the release) a trial waits for the outcome: past the game's own attempt limit.
constexpr double kTrialBoundSeconds = 40;

/// Plays `level` once in a fresh headless application built from `base` (the run's --log and --cdn) whose data
/// directory is `dataDir` (emptied first), drawing `stroke`, for at most `limitSeconds` of game time after the release.
TrialResult PlayTrial(int level, const TrialStroke& stroke, const std::string& dataDir,
                      double limitSeconds = kTrialBoundSeconds, const ApplicationOptions& base = {});

/// The lazy strokes every level must lose, spread over the level (world points on the stroke plane).
std::vector<TrialStroke> LazyStrokes();

/// The lazy strokes placed from the level's car and flag, which every level must lose as well: a straight line from
/// the car to the flag, a flat road at the car's height from its nose across the screen, and taps and 1 m dashes
/// around the screen (these may fall on a wall and lay nothing).
std::vector<TrialStroke> PlacedLazyStrokes();

/// A random stroke a player might draw: 1 to 24 points from a random start in the view, each 0.3 on from the last in a
/// direction that wanders (world units on the stroke plane).
std::vector<host::Vec2> RandomStroke(std::mt19937& rng);

/// What a battery of random strokes did on one level.
struct BatteryResult {
  int strokes = 0;    // attempts played (each with a released stroke)
  int won = 0;        // attempts won
  int close = 0;      // attempts whose car got past half way from where it stops on its own to its flag (won too)
  float reach = 0;    // the furthest x the car drives on something on its own (a stroke laid out of its way)
  int noResult = 0;   // attempts without an outcome within the bound (a fault)
  bool built = true;  // the level was built and armed every time
};

/// The seed of the difficulty battery: the same strokes for every level and every run.
constexpr unsigned kBatterySeed = 20261;

/// Plays `strokes` random strokes (seeded with `seed`) on `level`, each a fresh attempt at the level in one headless
/// application built from `base`, whose data directory is `dataDir`.
BatteryResult PlayBattery(int level, int strokes, unsigned seed, const std::string& dataDir,
                          const ApplicationOptions& base = {});

/// One level's difficulty: the shares (percent) of the battery's strokes that won and that came close.
struct LevelDifficulty {
  int level = 0;
  double wonPercent = 0;
  double closePercent = 0;
};

/// How many percentage points a level's share may lie above the lowest share of the levels before it while the
/// curve still counts as falling: a rest level after a new idea may be a little easier than the one before it.
constexpr double kCurveTolerance = 1.5;

/// Where the difficulty curve does not fall: a text for each level whose won or close share lies more than
/// `tolerance` points above the lowest share of the levels before it (in the order given). Empty when it falls.
std::vector<std::string> CurveFaults(const std::vector<LevelDifficulty>& levels, double tolerance = kCurveTolerance);

/// A built level's guide path as its template has it: the corner points and the points a player draws (0.3 apart),
/// world x, y on the stroke plane. `found` is false when the level's template did not load or has no guide path.
struct LevelGuide {
  bool found = false;
  std::vector<host::Vec2> corners;
  std::vector<host::Vec2> drawn;
};

/// The guide paths of levels 1 to `count` of the built packs (index 0 is level 1), read from their templates in one
/// headless application built from `base` on `dataDir`, without building the levels; each template's load is waited
/// for at most kGuideReadSeconds of wall-clock time.
constexpr int kGuideReadSeconds = 30;
std::vector<LevelGuide> BuiltLevelGuides(int count, const std::string& dataDir, const ApplicationOptions& base = {});

/// The precision battery: strokes near a level's guide path (its world points as drawn, 0.3 apart) that a player
/// who has understood the level might draw: the guide with noise of growing size on every point, moved further than
/// the checker's forgiving shifts, cut shorter at either end, and drawn after looking at the level longer. The same
/// kinds and sizes for every level, seeded (each noisy stroke from a seed of its own, so any of them can be played
/// alone); how many of them win says how much precision a level asks.
std::vector<TrialStroke> PrecisionStrokes(unsigned seed = 20262);

/// How many percentage points a level's precision share may lie above the lowest before it: two strokes of the
/// battery's 38 (5.3 points; a share over 38 strokes moves by about that between two neighbouring levels alike).
constexpr double kPrecisionTolerance = 200.0 / 38;

/// What a check plays besides the trials every level passes.
struct CheckOptions {
  int battery = 0;         // random strokes per level (PlayBattery) and the difficulty curve; 0: none
  bool precision = false;  // the precision battery (PrecisionStrokes) per level and its curve
  int jobs = 1;            // threads of this process the runs are spread over
};

/// Checks levels first..last, each trial in an application built from `base`, and prints a line per level to
/// standard output; with a `battery` above 0, also each level's difficulty over that many random strokes and, when
/// more than one level is checked, whether the difficulty curve falls (CurveFaults); with `precision`, also each
/// level's share of the precision battery that wins and whether that falls from level to level (within
/// kPrecisionTolerance). 0 when all pass, else 1. The trials and the batteries run on `jobs` threads of this process
/// side by side (each run in an engine of its own); the lines are the same whatever the number, in level order.
int CheckLevels(int first, int last, const ApplicationOptions& base = {}, const CheckOptions& check = {});

/// How many threads the checker runs on unless told: one per core.
int CheckJobs();

/// The number of levels the content has (Levels/Level1 ... in the built packs), counted from 1.
int BuiltLevelCount();

}  // namespace levelplay
