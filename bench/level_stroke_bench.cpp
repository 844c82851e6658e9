// Drawing a long stroke on a real level, in the application `inkway --headless` runs (its null renderer and UI
// bridge attached, every system of a level run), and the frames after that stroke is released.
//
// Prints, each as a ratio with its goal:
//   - the CPU time of the frame that lays block 500 against the frame that lays block 10 (goal <= 1.1: a long
//     stroke costs the player nothing per frame while drawing);
//   - one table at 10, 100, 500, 1000 and 2000 blocks: the frame that lays the stroke's last block against the
//     10-block stroke's (goal <= 1.5 at 1000: one more block costs about the same however long the stroke is), the
//     release frame (goal <= 16.7 ms at 2000: releasing does not drop a frame) and the median frame after the release
//     against the 10-block stroke's (goal <= 1.5 at 2000: a released stroke costs little more than a short one);
//   - the process CPU time of a whole headless run of 2400 frames with a 500-block stroke against one with a
//     10-block stroke (goal <= 1.15);
//   - the dynamic_casts a frame makes while laying and after the release, against the nodes in the scene (goal: none
//     per node per frame: the UI walks and the draw list find their components by kind, not by RTTI).
//
// Level 1 comes from the built packs (installed into a temporary data directory as a hot update would). The pointer
// snakes over the sky, up and down a band of rows, one move a frame and each move `createdis` or more from the last,
// so every frame lays one block: ray cast, block copy, joining mesh, the stroke's compound growing, one physics step,
// the UI and the null renderer's draw list. Each frame has exactly one fixed step. Each stroke is drawn on a freshly
// built level in a fresh application (as the first stroke of an attempt), several times, and the medians are
// reported.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "game/app/Application.h"
#include "game/app/LevelPlay.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/core/scene.h"
#include "host/input/input.h"
#include "host/render/camera.h"
#include "host/render/renderer.h"
#include "host/ui/ui_bridge.h"

#include "bench/rtti_count.h"
#include "tests/support/build_paths.h"

namespace {

constexpr int kLayBlocks = 500;
constexpr int kStrokes = 5;
constexpr int kSettleFrames = 30;  // after the release, before the frames measured
constexpr int kWholeFrames = 2400;
int g_releasedFrames = 120;        // frames measured after the release
float kLeft = -4.5f;

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// blocks + 1 points on the stroke plane: rows of 0.27 steps over the sky, each row 0.55 above the last, snaking up
// eight rows and back down again, so a stroke of any length stays on the drawable sky.
std::vector<host::Vec2> snake(int blocks) {
  std::vector<host::Vec2> pts;
  int row = 0, dir = 1;
  bool right = true;
  while (int(pts.size()) <= blocks) {
    const float y = 1.2f + 0.55f * float(row);
    for (int i = 0; i < 34 && int(pts.size()) <= blocks; ++i)
      pts.push_back({right ? kLeft + 0.27f * float(i) : kLeft + 0.27f * 33 - 0.27f * float(i), y});
    right = !right;
    if (row + dir < 0 || row + dir > 7) dir = -dir;
    row += dir;
  }
  return pts;
}

size_t nodesUnder(const host::Node& n) {
  size_t count = 1;
  for (const auto& c : n.children()) count += nodesUnder(*c);
  return count;
}

// Every node of every scene, the persistent one (the UI's canvases) included.
size_t nodesIn(host::Engine& engine) {
  size_t count = 0;
  std::vector<host::Scene*> scenes = engine.scenes();
  scenes.push_back(&engine.persistentScene());
  for (host::Scene* s : scenes)
    for (const auto& root : s->roots()) count += nodesUnder(*root);
  return count;
}

struct StrokeRun {
  std::vector<double> layTimes;  // index b: the frame that laid block b
  std::vector<double> released;  // frames after the release
  double releaseFrame = 0;       // the dearest frame just after the pointer lifts (the stroke becomes a body)
  double processSeconds = 0;     // process CPU time of the whole run, application start to shutdown
  size_t laid = 0;
  double castsLaying = 0, castsReleased = 0;  // dynamic_casts a frame
  size_t nodes = 0;                           // nodes in the scene at the end
  bool nullRenderer = false, uiBridge = false;
};

// One stroke of `blocks` blocks on a freshly built level 1 in a fresh application; `release` lifts the pointer and
// times the frames after. Empty lay times when the level could not be played.
// `totalFrames` > 0: after the release, frames run until the whole run has that many (for the whole-run figure).
StrokeRun strokeRun(int blocks, bool release, bool press = true, int totalFrames = 0) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("inkway-stroke-bench-" + std::to_string(getpid()))).string();
  StrokeRun run;
  const double process0 = processSeconds();
  {
    int frames = 0;
    ApplicationOptions options;
    options.frontend.headless = true;
    options.dataDir = dir;
    options.headlessFrameSeconds = double(0.02f);
    std::unique_ptr<Application> app = Application::create(options);
    if (!app) return run;
    host::Engine& engine = app->engine();
    run.nullRenderer = dynamic_cast<host::render::NullRenderer*>(engine.find<host::render::Renderer>()) != nullptr;
    run.uiBridge = engine.find<host::ui::UiBridge>() != nullptr;
    host::input::InputSystem& input = engine.get<host::input::InputSystem>();
    if (!levelplay::BootNow() || !levelplay::InstallBuiltPacks()) return run;
    levelplay::StartLevelPlay(1);
    auto armed = [] {
      GamingManager* gm = GamingManager::ins.get();
      return gm && !gm->isend && gm->_DrawLine;
    };
    for (int i = 0; i < 900 && !armed(); ++i, ++frames) engine.runFrame();
    if (!armed()) return run;
    for (int i = 0; i < 60; ++i, ++frames) engine.runFrame();  // the car settles and its brakes are released
    host::render::Camera* cam = host::render::Camera::main();
    std::vector<host::Vec2> screen;
    for (const host::Vec2& p : snake(blocks)) {
      const host::Vec3 sp = cam->worldToScreenPoint({p.x, p.y, DrawLine::kPlaneZ});
      screen.emplace_back(sp.x, sp.y);
    }
    std::vector<double> times(screen.size() + 1, 0);
    if (press) input.pressPointer(screen[0]);  // without it the same moves lay nothing
    const uint64_t castsBefore = bench::dynamicCasts();
    for (size_t i = 0; i < screen.size(); ++i) {
      if (i > 0) input.movePointer(screen[i]);
      const double t0 = threadSeconds();
      engine.runFrame();
      times[i + 1] = threadSeconds() - t0;
      ++frames;
    }
    DrawLine& drawing = *GamingManager::ins.get()->_DrawLine.get();
    host::Node* line = drawing.LineList.empty() ? nullptr : drawing.LineList.back().get();
    run.castsLaying = double(bench::dynamicCasts() - castsBefore) / double(screen.size());
    run.laid = line ? (line->childCount() + 1) / 2 : 0;
    run.layTimes = std::move(times);
    if (release) {
      input.releasePointer();
      // The release reaches the stroke within a frame or two: the dearest of the settling frames is its frame.
      for (int i = 0; i < kSettleFrames; ++i, ++frames) {
        const double t0 = threadSeconds();
        engine.runFrame();
        run.releaseFrame = std::max(run.releaseFrame, threadSeconds() - t0);
      }
      const uint64_t releasedBefore = bench::dynamicCasts();
      for (int i = 0; i < g_releasedFrames; ++i) {
        const double t0 = threadSeconds();
        engine.runFrame();
        run.released.push_back(threadSeconds() - t0);
      }
      run.castsReleased = double(bench::dynamicCasts() - releasedBefore) / g_releasedFrames;
      frames += g_releasedFrames;
      for (; frames < totalFrames; ++frames) engine.runFrame();
    }
    run.nodes = nodesIn(engine);
  }
  run.processSeconds = processSeconds() - process0;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return run;
}

void BM_StrokeFrames(benchmark::State& state) {
  std::vector<double> at10, at500, idle10, idle500;  // idle: the same frames with the pointer moving, not pressed
  constexpr int kSizes = 5;
  const int sizes[kSizes] = {10, 100, 500, 1000, 2000};
  std::vector<double> afterRelease[kSizes], releaseFrame[kSizes], lastBlock[kSizes], whole10, whole500;
  size_t laid[kSizes] = {};
  bool nullRenderer = true, uiBridge = true;
  double castsLaying = 0, castsReleased = 0;
  size_t nodesLaying = 0, nodesReleased = 0;
  for (auto _ : state) {
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
      // Interleaved: one stroke of each kind per round.
      const StrokeRun lay = strokeRun(kLayBlocks, false);
      if (int(lay.layTimes.size()) <= kLayBlocks) {
        state.SkipWithError("level 1 could not be played: build the inkway_content target");
        return;
      }
      if (std::getenv("STROKE_TRACE"))
        for (size_t b = 1; b < lay.layTimes.size(); ++b) std::fprintf(stderr, "%zu %.1f\n", b, lay.layTimes[b] * 1e6);
      nullRenderer = nullRenderer && lay.nullRenderer;
      uiBridge = uiBridge && lay.uiBridge;
      at10.push_back(lay.layTimes[10]);
      at500.push_back(lay.layTimes[kLayBlocks]);
      const StrokeRun idle = strokeRun(kLayBlocks, false, false);
      if (int(idle.layTimes.size()) <= kLayBlocks) {
        state.SkipWithError("the unpressed run of level 1 could not be played");
        return;
      }
      idle10.push_back(idle.layTimes[10]);
      idle500.push_back(idle.layTimes[kLayBlocks]);
      castsLaying = lay.castsLaying;
      nodesLaying = lay.nodes;
      for (int k = 0; k < kSizes; ++k) {
        const StrokeRun r = strokeRun(sizes[k], true);
        laid[k] = r.laid;
        if (sizes[k] == 2000) castsReleased = r.castsReleased, nodesReleased = r.nodes;
        afterRelease[k].push_back(median(r.released));
        releaseFrame[k].push_back(r.releaseFrame);
        lastBlock[k].push_back(r.layTimes.empty() ? 0 : r.layTimes.back());
      }
      // The whole run as a player's attempt: start, level, stroke, release, and the rest of 2400 frames.
      whole10.push_back(strokeRun(10, true, true, kWholeFrames).processSeconds);
      whole500.push_back(strokeRun(500, true, true, kWholeFrames).processSeconds);
    }
  }
  const double m10 = median(at10), m500 = median(at500);
  state.counters["block10_us"] = m10 * 1e6;
  state.counters["block500_us"] = m500 * 1e6;
  state.counters["ratio_500_to_10"] = m10 > 0 ? m500 / m10 : 0;
  std::printf("application as `inkway --headless` runs it: null renderer %s, UI bridge %s\n",
              nullRenderer ? "attached" : "MISSING", uiBridge ? "attached" : "MISSING");
  // The level does not stand still while the stroke is drawn (the car drives off and comes to rest), so the frame at
  // block 500 can cost less than the one at block 10. What laying itself adds is each frame less the same frame of a
  // run whose pointer moves the same way without being pressed; that is printed as a ratio too.
  const double i10 = median(idle10), i500 = median(idle500);
  const double add10 = m10 - i10, add500 = m500 - i500;
  std::printf("laying: frame CPU time at block 10 %.1f us, at block 500 %.1f us, ratio %.2f (goal <= 1.1)\n", m10 * 1e6,
              m500 * 1e6, m10 > 0 ? m500 / m10 : 0);
  std::printf(
      "laying adds to the same frame without a stroke: at block 10 %.1f us (%.1f without), at block 500 %.1f us "
      "(%.1f without), ratio %.2f (goal <= 1.1)\n",
      add10 * 1e6, i10 * 1e6, add500 * 1e6, i500 * 1e6, add10 > 0 ? add500 / add10 : 0);
  // One table: what one more block costs while drawing (the frame that lays the stroke's last block), what the
  // release frame costs, and the frames after, at each length, each against the 10-block stroke.
  const double base = median(afterRelease[0]), lay10 = median(lastBlock[0]);
  std::printf("stroke | laid | frame laying its last block (/10) | release frame | frame after release (/10)\n");
  for (int k = 0; k < kSizes; ++k) {
    const double m = median(afterRelease[k]), lay = median(lastBlock[k]), rel = median(releaseFrame[k]);
    state.counters["released" + std::to_string(sizes[k]) + "_us"] = m * 1e6;
    std::printf("%6d | %4zu | %8.1f us (%.2f)%s | %8.1f us%s | %6.1f us (%.2f)%s\n", sizes[k], laid[k], lay * 1e6,
                lay10 > 0 ? lay / lay10 : 0, sizes[k] == 1000 ? " (goal <= 1.5)" : "", rel * 1e6,
                sizes[k] == 2000 ? " (goal <= 16.7 ms)" : "", m * 1e6, base > 0 ? m / base : 0,
                sizes[k] == 2000 ? " (goal <= 1.5)" : "");
  }
  const double w10 = median(whole10), w500 = median(whole500);
  std::printf(
      "whole headless run of %d frames, process CPU: 500-block stroke %.3f s, 10-block %.3f s, ratio %.2f (goal <= "
      "1.15)\n",
      kWholeFrames, w500, w10, w10 > 0 ? w500 / w10 : 0);
  std::printf(
      "dynamic_casts a frame: %.1f laying (%zu nodes in the scene, %.4f per node), %.1f after releasing 2000 blocks "
      "(%zu nodes, %.4f per node) (goal: none per node per frame)\n",
      castsLaying, nodesLaying, nodesLaying ? castsLaying / double(nodesLaying) : 0, castsReleased, nodesReleased,
      nodesReleased ? castsReleased / double(nodesReleased) : 0);
}
BENCHMARK(BM_StrokeFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The built game's files (packs, resources) are those of this build unless INKWAY_RUNTIME_DIR says otherwise.
  if (!std::getenv("INKWAY_RUNTIME_DIR")) setenv("INKWAY_RUNTIME_DIR", INKWAY_BENCH_RUNTIME_DIR, 1);
  host::content::setRuntimeDir(std::getenv("INKWAY_RUNTIME_DIR"));
  if (const char* l = std::getenv("STROKE_LEFT")) kLeft = std::strtof(l, nullptr);
  host::setLogToStderr(false);
  // STROKE_PROFILE=N: one N-block stroke, then 20,000 frames after its release and nothing else, for a profiler
  // (perf record) to see where a released stroke's frames go.
  if (const char* p = std::getenv("STROKE_PROFILE")) {
    g_releasedFrames = 20000;
    return strokeRun(std::max(1, std::atoi(p)), true).released.empty() ? 1 : 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
