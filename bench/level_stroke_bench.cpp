// Drawing a long stroke on a real level: the CPU time of the frame that lays block 10 against the frame that lays
// block 500, in the same run (goal: equal within 20 %, so a long stroke costs the player nothing per frame).
//
// Level 1 comes from the built packs (installed into a temporary data directory as a hot update would). The pointer
// zigzags over the sky, one move a frame and each move createdis or more from the last, so every frame lays one
// block: ray cast, block copy, joining mesh, the stroke's compound growing, one physics step and the null renderer.
// Each frame has exactly one fixed step. Each stroke is drawn on a freshly built level in a fresh engine (as the first
// stroke of an attempt), several times, and the medians are reported.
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
#include "host/input/input.h"
#include "host/render/camera.h"

namespace {

constexpr int kBlocks = 500;
constexpr int kStrokes = 7;
float kLeft = -4.5f;

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// kBlocks + 1 points on the stroke plane, rows of 0.27 steps over the sky, each row 0.55 above the last.
std::vector<host::Vec2> zigzag() {
  std::vector<host::Vec2> pts;
  float y = 1.2f;
  bool right = true;
  while (pts.size() <= kBlocks) {
    for (int i = 0; i < 34 && pts.size() <= kBlocks; ++i)
      pts.push_back({right ? kLeft + 0.27f * i : kLeft + 0.27f * 33 - 0.27f * i, y});
    y += 0.55f;
    right = !right;
  }
  return pts;
}

// One stroke on a freshly built level 1 in a fresh engine: the CPU time of the frame that laid each block (index 1
// is block 1), or an empty list when the level could not be played.
std::vector<double> strokeFrameTimes(size_t& laid) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("inkway-stroke-bench-" + std::to_string(getpid()))).string();
  std::vector<double> times;
  {
    ApplicationOptions options;
    options.frontend.headless = true;
    options.dataDir = dir;
    options.headlessFrameSeconds = double(0.02f);
    std::unique_ptr<Application> app = Application::create(options);
    if (!app) return times;
    host::Engine& engine = app->engine();
    host::input::InputSystem& input = engine.get<host::input::InputSystem>();
    levelplay::CreateGameNodes();
    if (!levelplay::InstallBuiltPacks()) return times;
    levelplay::StartLevelPlay(1);
    auto armed = [] {
      GamingManager* gm = GamingManager::ins.get();
      return gm && !gm->isend && gm->_DrawLine;
    };
    for (int i = 0; i < 900 && !armed(); ++i) engine.runFrame();
    if (!armed()) return times;
    for (int i = 0; i < 60; ++i) engine.runFrame();  // the car settles and its brakes are released
    host::render::Camera* cam = host::render::Camera::main();
    std::vector<host::Vec2> screen;
    for (const host::Vec2& p : zigzag()) {
      const host::Vec3 sp = cam->worldToScreenPoint({p.x, p.y, DrawLine::kPlaneZ});
      screen.emplace_back(sp.x, sp.y);
    }
    times.assign(screen.size() + 1, 0);
    input.pressPointer(screen[0]);
    for (size_t i = 0; i < screen.size(); ++i) {
      if (i > 0) input.movePointer(screen[i]);
      const double t0 = threadSeconds();
      engine.runFrame();
      times[i + 1] = threadSeconds() - t0;
    }
    DrawLine& drawing = *GamingManager::ins->_DrawLine.get();
    host::Node* line = drawing.LineList.empty() ? nullptr : drawing.LineList.back().get();
    laid = line ? (line->childCount() + 1) / 2 : 0;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return times;
}

void BM_StrokeFrameAtBlock10And500(benchmark::State& state) {
  std::vector<double> at10, at500;
  size_t laid = 0;
  for (auto _ : state) {
    for (int stroke = 0; stroke < kStrokes; ++stroke) {
      const std::vector<double> t = strokeFrameTimes(laid);
      if (t.size() <= kBlocks) {
        state.SkipWithError("level 1 could not be played: build the inkway_content target");
        return;
      }
      if (std::getenv("STROKE_TRACE"))
        for (size_t b = 1; b < t.size(); ++b) std::fprintf(stderr, "%zu %.1f\n", b, t[b] * 1e6);
      at10.push_back(t[10]);
      at500.push_back(t[kBlocks]);
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  const double m10 = median(at10), m500 = median(at500);
  state.counters["block10_us"] = m10 * 1e6;
  state.counters["block500_us"] = m500 * 1e6;
  state.counters["ratio_500_to_10"] = m10 > 0 ? m500 / m10 : 0;
  state.counters["blocks_laid"] = double(laid);
  std::printf(
      "stroke frame CPU time: block 10 %.1f us, block 500 %.1f us, ratio %.2f (goal: 0.8 to 1.2), %zu blocks laid\n",
      m10 * 1e6, m500 * 1e6, m10 > 0 ? m500 / m10 : 0, laid);
}
BENCHMARK(BM_StrokeFrameAtBlock10And500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The built game's files (packs, resources) are those of this build unless INKWAY_RUNTIME_DIR says otherwise.
  if (!std::getenv("INKWAY_RUNTIME_DIR")) setenv("INKWAY_RUNTIME_DIR", INKWAY_BENCH_RUNTIME_DIR, 1);
  host::content::setRuntimeDir(std::getenv("INKWAY_RUNTIME_DIR"));
  if (const char* l = std::getenv("STROKE_LEFT")) kLeft = std::strtof(l, nullptr);
  host::setLogToStderr(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
