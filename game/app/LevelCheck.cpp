#include "game/app/LevelCheck.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "game/app/Application.h"
#include "game/app/LevelPlay.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/level/LevelSchemas.h"
#include "game/resources/ABMgr.h"
#include "host/audio/audio.h"
#include "host/content/library.h"
#include "host/content/manifest.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/input/frontend.h"
#include "host/render/screen.h"

namespace fs = std::filesystem;

namespace levelplay {

namespace {
constexpr int kArmFrames = 900;  // frames a level may take to be built and armed

std::vector<host::Vec2> bottomStroke() {
  std::vector<host::Vec2> pts;
  const float y = 40;
  for (float x = 40; x <= host::kReferenceWidth - 40; x += 24) pts.emplace_back(x, y);
  return pts;
}

const char* strokeName(TrialStroke s) {
  switch (s) {
    case TrialStroke::Guide:
      return "guide path";
    case TrialStroke::Nothing:
      return "nothing drawn";
    case TrialStroke::Bottom:
      return "bottom stroke";
  }
  return "";
}
}  // namespace

TrialResult PlayTrial(int level, TrialStroke stroke, const std::string& dataDir, double limitSeconds,
                      const ApplicationOptions& base) {
  TrialResult result;
  std::error_code ec;
  fs::remove_all(dataDir, ec);
  fs::create_directories(dataDir, ec);
  host::LogCapture log;
  {
    ApplicationOptions options = base;
    options.frontend = {};
    options.frontend.headless = true;
    options.frames = -1;
    options.dataDir = dataDir;
    std::unique_ptr<Application> app = Application::create(options);
    if (!app) return result;
    host::Engine& engine = app->engine();

    GamingManager::resultObserver = [&result, &engine](bool won) {
      if (result.resultAsked) return;
      result.resultAsked = true;
      result.won = won;
      result.frame = engine.time().frameCount;
    };
    CreateGameNodes();
    if (InstallBuiltPacks()) {
      StartLevelPlay(level);
      int frames = 0;
      auto armed = [] {
        GamingManager* gm = GamingManager::ins.get();
        return gm && !gm->isend && gm->_DrawLine;
      };
      while (!armed() && frames++ < kArmFrames && !engine.quitRequested()) engine.runFrame();
      result.built = armed();
      if (result.built) {
        bool released = stroke == TrialStroke::Nothing;
        if (!released) {
          host::Node* n = engine.createNode("CheckStroke");
          auto* s = n->addComponent<PointerStroke>();
          s->points = stroke == TrialStroke::Guide ? GuideScreenPath() : bottomStroke();
          s->done = [&released] { released = true; };
        }
        double start = -1;
        while (!result.resultAsked && !engine.quitRequested()) {
          engine.runFrame();
          if (released && start < 0) start = engine.time().time;
          if (start >= 0 && engine.time().time - start > limitSeconds) break;
          if (++frames > 100000) break;
        }
        result.seconds = start >= 0 ? engine.time().time - start : 0;
      }
    }
    GamingManager::resultObserver = nullptr;
  }
  for (const host::LogEntry& e : log.entries())
    if (e.level == host::LogLevel::Error) result.errors.push_back(e.message);
  return result;
}

int BuiltLevelCount() {
  // The built object-storage tree holds one pack per level: .../levels/level<N>.ab.
  std::error_code ec;
  const fs::path cdn = fs::path(host::content::runtimeDir()) / "cdn";
  for (auto it = fs::recursive_directory_iterator(cdn, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory() && it->path().filename() == "levels") {
      int n = 0;
      while (fs::exists(it->path() / ("level" + std::to_string(n + 1) + ".ab"))) ++n;
      return n;
    }
  }
  return 0;
}

int CheckLevels(int first, int last, const ApplicationOptions& base) {
  if (last < first) {
    std::printf("FAIL no levels to check: the built packs hold no Levels/Level%d (build the inkway_content target)\n",
                first);
    return 1;
  }
  const std::string root = (fs::temp_directory_path() / ("inkway-levelcheck-" + std::to_string(::getpid()))).string();
  int failed = 0;
  for (int level = first; level <= last; ++level) {
    std::string line = "Level" + std::to_string(level) + ": ";
    bool ok = true;
    for (TrialStroke s : {TrialStroke::Guide, TrialStroke::Nothing, TrialStroke::Bottom}) {
      const TrialResult r = PlayTrial(level, s, root + "/data", 20, base);
      const bool want = s == TrialStroke::Guide;
      bool pass = r.built && (want ? r.won : !r.won);
      char buf[160];
      if (!r.built)
        std::snprintf(buf, sizeof buf, "%s: the level was not built", strokeName(s));
      else if (r.resultAsked)
        std::snprintf(buf, sizeof buf, "%s: %s after %.1f s (frame %lld)", strokeName(s), r.won ? "won" : "lost",
                      r.seconds, static_cast<long long>(r.frame));
      else
        std::snprintf(buf, sizeof buf, "%s: no result in %.0f s", strokeName(s), r.seconds);
      line += std::string(buf) + (pass ? "" : " (FAIL)") + "; ";
      if (!pass && !r.errors.empty()) line += "first error: " + r.errors.front() + "; ";
      ok = ok && pass;
    }
    line.resize(line.size() - 2);
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", line.c_str());
    std::fflush(stdout);
    if (!ok) ++failed;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  std::printf("levels: %d ok, %d failing\n", last - first + 1 - failed, failed);
  return failed ? 1 : 0;
}

}  // namespace levelplay
