// The attempt soak: 1,000 attempts (by default) with random strokes over all the levels, headless, seeded, in one
// run of the game, as a player who keeps retrying would play them. Every attempt must end with exactly one result
// (one outcome, one result page asked for) within its bound, and the memory must stay flat. Not part of ./test
// (about 15 s in the bench build, minutes under the sanitizers); run it from the bench build:
//
//   build/bench/bench/soak_attempts [--attempts N] [--seed S]
//
// It prints the counts (won, lost by reason, without a result, with two results) and the resident memory after
// every 100 attempts, and exits 1 when an attempt had no result or two, or the resident memory or the heap in use
// grew by more than 10 % from attempt 100 to the last.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/app/Application.h"
#include "game/app/LevelCheck.h"
#include "game/app/LevelPlay.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/render/camera.h"
#include "tests/support/build_paths.h"

namespace {

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  int attempts = 1000;
  unsigned seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--attempts")) attempts = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--seed")) seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
  }
  if (!std::getenv("INKWAY_RUNTIME_DIR")) setenv("INKWAY_RUNTIME_DIR", INKWAY_BENCH_RUNTIME_DIR, 1);
  host::content::setRuntimeDir(std::getenv("INKWAY_RUNTIME_DIR"));
  // A thousand attempts of log lines: the counts are what matter (SOAK_LOG=1 keeps the log).
  if (!std::getenv("SOAK_LOG")) host::setLogToStderr(false);
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("inkway-soak-" + std::to_string(getpid()))).string();
  std::filesystem::remove_all(dir);

  ApplicationOptions options;
  options.frontend.headless = true;
  options.dataDir = dir;
  std::unique_ptr<Application> app = Application::create(options);
  if (!app) return 1;
  host::Engine& engine = app->engine();
  if (!levelplay::BootNow() || !levelplay::InstallBuiltPacks()) return 1;
  const int levels = levelplay::BuiltLevelCount();
  if (levels < 1) return 1;

  GamingManager::recordAttempts = false;  // 1,000 files would only be trimmed to 50
  int outcomes = 0, results = 0;
  AttemptRecord last;
  GamingManager::outcomeObserver = [&](const AttemptRecord& r) {
    ++outcomes;
    last = r;
  };
  GamingManager::resultObserver = [&](bool) { ++results; };
  auto armed = [] {
    GamingManager* gm = GamingManager::ins.get();
    return gm && !gm->isend && gm->_DrawLine && gm->attemptStep() >= 0;
  };
  auto runFor = [&engine](double seconds, const std::function<bool()>& until) {
    const double end = engine.time().time + seconds;
    while (engine.time().time < end && !until()) engine.runFrame();
  };

  std::mt19937 rng(seed);
  std::map<std::string, int> lost;
  int won = 0, noResult = 0, twoResults = 0, notBuilt = 0, neverReleased = 0, strokes = 0;
  long rss100 = 0, rssLast = 0, heap100 = 0, heapLast = 0;
  std::printf("soak: %d attempts over %d levels, seed %u\n", attempts, levels, seed);
  // Memory after every 100 attempts, whatever the attempts did (one that was not built or never released counts).
  auto sample = [&](int done) {
    rssLast = residentKiB();
    heapLast = static_cast<long>(mallinfo2().uordblks / 1024);
    if (done == 100) {
      rss100 = rssLast;
      heap100 = heapLast;
    }
    std::printf("after %d attempts: resident memory %ld KiB, heap in use %ld KiB\n", done, rssLast, heapLast);
    std::fflush(stdout);
  };
  for (int i = 0; i < attempts; ++i) {
    if (i > 0 && i % 100 == 0) sample(i);
    const int level = i % levels + 1;
    GamingManager* gm = GamingManager::ins.get();
    if (i == 0)
      levelplay::StartLevelPlay(level);
    else
      levelplay::RebuildLevel(level);  // as the result page's retry and next buttons do
    runFor(15, armed);
    gm = GamingManager::ins.get();
    if (!armed()) {
      if (++notBuilt == 1) std::printf("attempt %d (level %d): the level was not built and armed\n", i + 1, level);
      continue;
    }
    outcomes = results = 0;
    // Strokes until one is released (a stroke drawn only over the ground lays nothing and the player draws again).
    for (int tries = 0; tries < 8 && gm->attempt().releaseStep < 0 && outcomes == 0; ++tries) {
      bool up = false;
      host::Node* n = engine.createNode("SoakStroke");
      auto* s = n->addComponent<levelplay::PointerStroke>();
      for (const host::Vec2& p : levelplay::RandomStroke(rng)) {
        const host::Vec3 sp = host::render::Camera::main()->worldToScreenPoint({p.x, p.y, DrawLine::kPlaneZ});
        s->points.emplace_back(sp.x, sp.y);
      }
      s->done = [&up] { up = true; };
      ++strokes;
      runFor(5, [&] { return up; });
      runFor(0.1, [] { return false; });  // the release waits for the next fixed step
    }
    if (gm->attempt().releaseStep < 0 && outcomes == 0) {
      ++neverReleased;
      continue;
    }
    runFor(levelplay::kTrialBoundSeconds, [&] { return outcomes > 0; });
    runFor(2.5,
           [] { return false; });  // the result page is asked for 1 or 1.5 s after the outcome; a second would show
    if (outcomes == 0 || results == 0) {
      ++noResult;
      std::printf("attempt %d (level %d): no result\n", i + 1, level);
    } else if (outcomes > 1 || results > 1) {
      ++twoResults;
      std::printf("attempt %d (level %d): %d outcomes, %d result pages\n", i + 1, level, outcomes, results);
    } else if (last.outcome == "won") {
      ++won;
    } else {
      ++lost[last.reason];
    }
  }
  if (attempts % 100 == 0) sample(attempts);
  GamingManager::outcomeObserver = nullptr;
  GamingManager::resultObserver = nullptr;
  std::printf("soak: %d attempts, %d strokes drawn; %d won", attempts, strokes, won);
  for (auto& [reason, n] : lost) std::printf(", %d lost (%s)", n, reason.c_str());
  std::printf("; %d without a result, %d with two results, %d levels not built, %d never released\n", noResult,
              twoResults, notBuilt, neverReleased);
  const double growth = rss100 > 0 ? double(rssLast - rss100) / rss100 : 0;
  const double heapGrowth = heap100 > 0 ? double(heapLast - heap100) / heap100 : 0;
  std::printf(
      "resident memory: %ld KiB after 100 attempts, %ld KiB after %d (%+.1f %%); heap in use %ld KiB, %ld KiB "
      "(%+.1f %%)\n",
      rss100, rssLast, attempts, growth * 100, heap100, heapLast, heapGrowth * 100);
  app.reset();
  std::filesystem::remove_all(dir);
  // Fewer than 200 attempts measure no growth: say so rather than pass on nothing.
  if (attempts < 200) std::printf("soak: too few attempts to judge the memory (200 at least)\n");
  return noResult || twoResults || notBuilt || attempts < 200 || growth > 0.10 || heapGrowth > 0.10 ? 1 : 0;
}
