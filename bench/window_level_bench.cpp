// A full level in a window: level 1 at 750x1334, its guide path drawn as a player would (one point a frame), the
// car driven to the flag, every frame through the GL renderer with vsync off. Prints the wall-clock frame times from
// the first frame of the stroke to the result, and of the frames with the result page up: median, 99th percentile
// and the share of frames over 16.7 ms (goal at 750x1334: a median of 90 fps or better, at 1080x2340 60 fps, and no
// frame over 16.7 ms), and the fragments shaded a pixel in the scene and in the UI (counted with GL samples-passed
// queries, read a frame late). A frame is timed from the start of its work to the end of its buffer swap with vsync
// off, so the frame limiter a window uses on a display that does not pace the swap never holds it.
//
// Mesa's software rasteriser (llvmpipe) is held to two threads (LP_NUM_THREADS=2, set here unless the environment
// sets it), the fill rate a two-core phone or CI machine has. Needs a display: run it under `xvfb-run -a`. Runs
// `--rounds N` levels (default 3) and reports all their frames together; `--screen WxH` plays at another size (a
// small one shows what the frame costs without the fill rate).
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/app/Application.h"
#include "game/app/LevelPlay.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/render/renderer.h"
#include "host/render/screen.h"
#include "tests/support/build_paths.h"

namespace {

constexpr int kResultFrames = 120;

double medianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Times {
  double median = 0, p99 = 0, worst = 0, overShare = 0;
};

Times timesOf(std::vector<double> all) {
  Times t;
  if (all.empty()) return t;
  std::sort(all.begin(), all.end());
  t.median = all[all.size() / 2];
  t.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  t.worst = all.back();
  t.overShare = double(all.end() - std::upper_bound(all.begin(), all.end(), 1.0 / 60.0)) / double(all.size());
  return t;
}

struct Round {
  std::vector<double> frames;  // seconds, from the stroke's first frame to the result
  std::vector<double> resultFrames;  // seconds, the frames with the result page up
  std::vector<double> sceneShaded, uiShaded, resultUiShaded;  // fragments a pixel, per frame
  bool won = false;
  bool drew = false;  // the GL renderer drew (a window opened)
};

Round playOnce(const std::string& screen) {
  Round round;
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("inkway-window-bench-" + std::to_string(getpid()))).string();
  {
    ApplicationOptions options;
    options.frontend.headless = false;
    options.frontend.screen = screen;
    options.frontend.vsync = false;
    options.dataDir = dir;
    std::unique_ptr<Application> app = Application::create(options);
    if (!app) return round;
    host::Engine& engine = app->engine();
    round.drew = engine.find<host::render::Renderer>() && engine.get<host::render::Renderer>().draws();
    bool asked = false;
    GamingManager::resultObserver = [&](bool won) {
      if (asked) return;
      asked = true;
      round.won = won;
    };
    if (levelplay::BootNow() && levelplay::InstallBuiltPacks()) {
      levelplay::StartLevelPlay(1);
      auto armed = [] {
        GamingManager* gm = GamingManager::ins.get();
        return gm && !gm->isend && gm->_DrawLine;
      };
      for (int i = 0; i < 3000 && !armed() && !engine.quitRequested(); ++i) engine.runFrame();
      if (armed()) {
        auto* stroke = engine.createNode("BenchStroke")->addComponent<levelplay::PointerStroke>();
        stroke->points = levelplay::GuideScreenPath();
        host::render::Renderer& renderer = engine.get<host::render::Renderer>();
        renderer.setCountFragments(true);
        const double pixels = double(host::render::Screen::width()) * double(host::render::Screen::height());
        auto timed = [&](std::vector<double>& into, std::vector<double>* scene, std::vector<double>* ui) {
          const auto t0 = std::chrono::steady_clock::now();
          engine.runFrame();
          into.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
          const host::render::FrameStats& st = renderer.stats();
          if (st.sceneFragments >= 0 && pixels > 0) {
            if (scene) scene->push_back(double(st.sceneFragments) / pixels);
            if (ui) ui->push_back(double(st.uiFragments) / pixels);
          }
        };
        const auto start = std::chrono::steady_clock::now();
        while (!asked && !engine.quitRequested() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
          timed(round.frames, &round.sceneShaded, &round.uiShaded);
        // The result page: it comes up over the level (its panels tween in), then stays.
        for (int i = 0; i < kResultFrames && asked && !engine.quitRequested(); ++i)
          timed(round.resultFrames, nullptr, &round.resultUiShaded);
      }
    }
    GamingManager::resultObserver = nullptr;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  std::string screen = "750x1334";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--screen") == 0) screen = argv[i + 1];  // another size, to tell fill rate from CPU
  }
  if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "2", 1);
  if (!std::getenv("INKWAY_RUNTIME_DIR")) setenv("INKWAY_RUNTIME_DIR", INKWAY_BENCH_RUNTIME_DIR, 1);
  host::content::setRuntimeDir(std::getenv("INKWAY_RUNTIME_DIR"));
  host::setLogToStderr(false);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "no display: run this benchmark under xvfb-run -a\n");
    return 1;
  }
  std::vector<double> all, result, scene, ui, resultUi;
  int won = 0;
  for (int r = 0; r < rounds; ++r) {
    const Round round = playOnce(screen);
    if (!round.drew) {
      std::fprintf(stderr, "no window could be opened\n");
      return 1;
    }
    won += round.won ? 1 : 0;
    all.insert(all.end(), round.frames.begin(), round.frames.end());
    result.insert(result.end(), round.resultFrames.begin(), round.resultFrames.end());
    scene.insert(scene.end(), round.sceneShaded.begin(), round.sceneShaded.end());
    ui.insert(ui.end(), round.uiShaded.begin(), round.uiShaded.end());
    resultUi.insert(resultUi.end(), round.resultUiShaded.begin(), round.resultUiShaded.end());
  }
  if (all.empty()) {
    std::fprintf(stderr, "level 1 could not be played: build the inkway_content target\n");
    return 1;
  }
  // Frame time: from the start of the frame's work to the end of its buffer swap, vsync off, so no frame limiter
  // holds it; fps = 1 / the median frame time.
  const Times play = timesOf(all), page = timesOf(result);
  std::printf(
      "level 1 in a %s window, LP_NUM_THREADS=%s: %zu frames over %d rounds (%d won): median %.2f ms (%.0f "
      "fps), p99 %.2f ms, worst %.2f ms, %.1f %% of frames over 16.7 ms (goal: >= %s fps, none over 16.7 ms)\n",
      screen.c_str(), std::getenv("LP_NUM_THREADS"), all.size(), rounds, won, play.median * 1e3, 1.0 / play.median,
      play.p99 * 1e3, play.worst * 1e3, 100.0 * play.overShare, screen == "750x1334" ? "90" : "60");
  if (!result.empty())
    std::printf(
        "result page up: %zu frames: median %.2f ms (%.0f fps), p99 %.2f ms, worst %.2f ms, %.1f %% over 16.7 ms\n",
        result.size(), page.median * 1e3, 1.0 / page.median, page.p99 * 1e3, page.worst * 1e3, 100.0 * page.overShare);
  if (!scene.empty())
    std::printf(
        "fragments shaded a pixel (GL samples-passed queries, median frame): playing %.2f (scene %.2f, UI %.2f); "
        "result page UI %.2f (goal: about 1)\n",
        medianOf(scene) + medianOf(ui), medianOf(scene), medianOf(ui), medianOf(resultUi));
  else
    std::printf("fragments shaded a pixel: not counted (this GL cannot count samples)\n");
  return 0;
}
