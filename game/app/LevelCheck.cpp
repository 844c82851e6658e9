#include "game/app/LevelCheck.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "game/app/Application.h"
#include "game/app/LevelPlay.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/level/GuidePath.h"
#include "game/level/LevelSchemas.h"
#include "game/level/TyreMove.h"
#include "game/resources/ABMgr.h"
#include "game/resources/LoadMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "host/audio/audio.h"
#include "host/content/library.h"
#include "host/content/manifest.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/input/frontend.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"
#include "host/render/camera.h"
#include "host/render/screen.h"

namespace fs = std::filesystem;

namespace levelplay {

namespace {
constexpr int kArmFrames = 900;            // frames a level may take to be built and armed
constexpr double kReleaseWaitSeconds = 2;  // after the pointer went up, the release must have happened by then

// A straight run of points `spacing` apart from a to b (both included).
void line(std::vector<host::Vec2>& out, host::Vec2 a, host::Vec2 b, float spacing = 0.3f) {
  const float len = glm::length(b - a);
  const int n = std::max(1, static_cast<int>(std::ceil(len / spacing)));
  for (int i = out.empty() ? 0 : 1; i <= n; ++i) out.push_back(a + (b - a) * (static_cast<float>(i) / n));
}

std::vector<host::Vec2> polyline(std::initializer_list<host::Vec2> corners) {
  std::vector<host::Vec2> out;
  const host::Vec2* prev = nullptr;
  for (const host::Vec2& c : corners) {
    if (prev) line(out, *prev, c);
    prev = &c;
  }
  if (out.empty() && prev) out.push_back(*prev);
  return out;
}

host::Vec2 toScreen(host::Vec2 world) {
  host::render::Camera* cam = host::render::Camera::main();
  if (!cam) return world;
  const host::Vec3 s = cam->worldToScreenPoint({world.x, world.y, DrawLine::kPlaneZ});
  return {s.x, s.y};
}

std::vector<host::Vec2> guideWorldPath(host::Vec2 shift) {
  std::vector<host::Vec2> out;
  GamingManager* gm = GamingManager::ins.get();
  host::Node* tips = gm ? gm->Tips.get() : nullptr;
  GuidePath* path = tips ? tips->getComponent<GuidePath>() : nullptr;
  if (!path) return out;
  for (const host::Vec3& p : path->resampled(0.3f)) out.push_back(host::Vec2(p.x, p.y) + shift);
  return out;
}
}  // namespace

std::vector<TrialStroke> LazyStrokes() {
  // The levels share one frame: ground tops at y 0, the car starting near x -4.3 on the left, the flag on the
  // right near x 4.3, the view x -5.4 to 5.4. These are what a player tries before thinking.
  std::vector<TrialStroke> s;
  auto add = [&s](const char* name, std::vector<host::Vec2> pts) { s.push_back({name, std::move(pts)}); };
  add("a tap in the sky", {{0.0f, 4.0f}});
  add("a tap in front of the cars", {{-1.6f, 0.4f}});
  add("a dash in the middle", polyline({{-0.5f, 0.4f}, {0.5f, 0.4f}}));
  add("a vertical bar in the middle", polyline({{0.0f, 3.0f}, {0.0f, 1.2f}}));
  add("a dash high in the sky", polyline({{-0.6f, 7.0f}, {0.6f, 7.0f}}));
  {
    std::vector<host::Vec2> circle;
    for (int i = 0; i <= 12; ++i) {
      const float a = static_cast<float>(i) / 12 * 6.2831853f;
      circle.push_back({0.5f * std::cos(a), 3.0f + 0.5f * std::sin(a)});
    }
    add("a small circle", circle);
  }
  add("a scribble over the car", polyline({{-4.9f, 1.6f}, {-4.6f, 2.2f}, {-4.3f, 1.6f}, {-4.0f, 2.2f}, {-3.7f, 1.6f}}));
  add("a stroke over the flag", polyline({{3.4f, 2.8f}, {5.0f, 2.8f}}));
  add("a short slope down into the middle", polyline({{-2.2f, 3.0f}, {-1.4f, 1.2f}}));
  add("a stroke behind the car", polyline({{-5.3f, 1.4f}, {-5.1f, 3.0f}}));
  return s;
}

std::vector<TrialStroke> StrictLazyStrokes() {
  std::vector<TrialStroke> s;
  auto placed = [&s](const char* name, std::function<std::vector<host::Vec2>(host::Vec2, host::Vec2)> make) {
    TrialStroke t{name};
    t.placed = std::move(make);
    s.push_back(std::move(t));
  };
  // From just in front of the car's nose (a stroke through the car ends at it) to just above the flag's foot.
  placed("a straight line from the car to the flag", [](host::Vec2 car, host::Vec2 flag) {
    return polyline({car + host::Vec2(0.8f, 0), flag + host::Vec2(0, 0.3f)});
  });
  placed("a flat road at the car's height", [](host::Vec2 car, host::Vec2) {
    return polyline({car + host::Vec2(0.8f, 0), {5.2f, car.y}});
  });
  auto add = [&s](const char* name, std::vector<host::Vec2> pts) {
    TrialStroke t{name, std::move(pts)};
    t.mayLayNothing = true;  // where a wall stands there, nothing happens
    s.push_back(std::move(t));
  };
  add("a tap low on the left", {{-2.6f, 1.2f}});
  add("a tap low on the right", {{2.6f, 1.2f}});
  add("a tap high on the right", {{2.6f, 3.2f}});
  add("a 1 m dash low on the left", polyline({{-3.0f, 1.0f}, {-2.0f, 1.0f}}));
  add("a 1 m dash low on the right", polyline({{2.0f, 1.0f}, {3.0f, 1.0f}}));
  add("a 1 m dash high in the middle", polyline({{0.8f, 2.6f}, {1.8f, 2.6f}}));
  return s;
}

std::vector<host::Vec2> RandomStroke(std::mt19937& rng) {
  // Below the in-game page's buttons (a press there is the page's, not a stroke) and inside the view's width.
  std::uniform_real_distribution<float> x(-5.0f, 5.0f), y(-2.0f, 7.0f), turn(-0.7f, 0.7f), dir(0, 6.2831853f);
  std::uniform_int_distribution<int> count(1, 24);
  std::vector<host::Vec2> pts{{x(rng), y(rng)}};
  float a = dir(rng);
  for (int n = count(rng); static_cast<int>(pts.size()) < n;) {
    a += turn(rng);
    host::Vec2 next = pts.back() + 0.3f * host::Vec2(std::cos(a), std::sin(a));
    next = glm::clamp(next, host::Vec2(-5.2f, -2.5f), host::Vec2(5.2f, 7.5f));
    pts.push_back(next);
  }
  return pts;
}

namespace {

// A headless application of its own on an emptied data directory, running until it is told to stop.
std::unique_ptr<Application> CreateFreshHeadless(const ApplicationOptions& base, const std::string& dataDir) {
  std::error_code ec;
  fs::remove_all(dataDir, ec);
  fs::create_directories(dataDir, ec);
  ApplicationOptions options = base;
  options.frontend = {};
  options.frontend.headless = true;
  options.frontend.recordFrames = false;  // nothing looks at a trial's frames
  options.frames = -1;
  options.dataDir = dataDir;
  return Application::create(options);
}

}  // namespace

BatteryResult PlayBattery(int level, int strokes, unsigned seed, const std::string& dataDir,
                          const ApplicationOptions& base) {
  BatteryResult out;
  host::LogCapture log(host::LogCapture::Scope::ThisThread);  // this run's lines, not its neighbours'
  std::unique_ptr<Application> app = CreateFreshHeadless(base, dataDir);
  if (!app) {
    out.built = false;
    return out;
  }
  host::Engine& engine = app->engine();
  if (!BootNow() || !InstallBuiltPacks()) {
    out.built = false;
    return out;
  }
  GamingManager::recordAttempts = false;
  int outcomes = 0;
  bool won = false;
  GamingManager::outcomeObserver = [&](const AttemptRecord& r) {
    if (outcomes++ == 0) won = r.outcome == "won";
  };
  auto armed = [] {
    GamingManager* gm = GamingManager::ins.get();
    return gm && !gm->isend && gm->_DrawLine && gm->attemptStep() >= 0;
  };
  auto runFor = [&engine](double seconds, const std::function<bool()>& until) {
    const double end = engine.time().time + seconds;
    while (engine.time().time < end && !until() && !engine.quitRequested()) engine.runFrame();
  };
  auto carAt = [] {
    GamingManager* gm = GamingManager::ins.get();
    TyreMove* car = gm ? gm->_Carcontro.get() : nullptr;
    host::physics::RigidBody* body = car ? car->myrg.get() : nullptr;
    return body ? host::Vec2(body->node()->position()) : host::Vec2(0);
  };
  auto carOnSomething = [] {  // a wheel stands on the ground or a stroke: the car drives, it does not fly or fall
    GamingManager* gm = GamingManager::ins.get();
    TyreMove* car = gm ? gm->_Carcontro.get() : nullptr;
    if (car)
      for (const auto& w : car->wheelCollider)
        if (w.get() && w.get()->isGrounded()) return true;
    return false;
  };

  // The course, read when the level is armed: where the car starts, the furthest flag (a two-car level's blue flag
  // lies beyond the yellow), and the lowest a car may drive and still be on its way (no lower than a bridge level
  // with the finish's ground: not in a trench or a pit).
  float startX = 0, finishX = 0, lowest = 0;
  // One attempt on the level, built anew unless the last stroke laid nothing (drawn over the ground: the level is
  // still armed and the next stroke is drawn on it, as a player would draw again). `onFrame` sees the car until the
  // outcome. False when no stroke was released or the level could not be armed.
  bool rebuild = true, first = true;
  auto attempt = [&](const std::function<std::vector<host::Vec2>()>& draw, const std::function<void()>& onFrame) {
    GamingManager* gm = GamingManager::ins.get();
    if (rebuild) {
      if (first)
        StartLevelPlay(level);
      else
        RebuildLevel(level);  // as the result page's retry button does
      first = rebuild = false;
      runFor(15, armed);
      gm = GamingManager::ins.get();
      if (!armed()) {
        out.built = false;
        return false;
      }
      startX = carAt().x;
      host::Node* built = gm->LeaveCreatePlace.get();
      host::Node* flag = built ? built->findDeep("WinFlage") : nullptr;
      host::Node* blueFlag = built ? built->findDeep("FlageBlue") : nullptr;
      finishX = flag ? flag->position().x : startX + 8.6f;
      if (blueFlag) finishX = std::max(finishX, blueFlag->position().x);
      lowest = (flag ? flag->position().y : 0.0f) + 0.4f;
    }
    outcomes = 0;
    won = false;
    for (int tries = 0; tries < 8 && gm->attempt().releaseStep < 0 && outcomes == 0; ++tries) {
      bool up = false;
      host::Node* n = engine.createNode("BatteryStroke");
      auto* s = n->addComponent<PointerStroke>();
      for (const host::Vec2& p : draw()) s->points.push_back(toScreen(p));
      s->done = [&up] { up = true; };
      runFor(5, [&] { return up; });
      runFor(0.1, [] { return false; });  // the release waits for the next fixed step
    }
    if (gm->attempt().releaseStep < 0 && outcomes == 0) return false;
    rebuild = true;
    runFor(kTrialBoundSeconds, [&] {
      onFrame();
      return outcomes > 0;
    });
    runFor(1.6, [] { return false; });  // the result page opens 1 or 1.5 s after the outcome; the retry closes it
    if (outcomes == 0) ++out.noResult;
    return true;
  };

  // First, how far the car gets on its own: a tap at the far right lays one block out of its way, and the furthest
  // the car drives on something is where the level stops it. "Close" is past half way from there to the finish, so
  // a wall or a gap beyond the middle of the screen does not count every stroke as close.
  float reach = -1e9f;
  for (int i = 0; i < 4 && out.built; ++i)
    if (attempt(
            [] {
              return std::vector<host::Vec2>{{5.2f, 3.0f}};
            },
            [&] {
              if (carOnSomething()) reach = std::max(reach, carAt().x);
            }))
      break;
  out.reach = reach;
  const float from = std::max(reach, startX);
  std::mt19937 rng(seed);
  for (int i = 0; out.built && out.strokes < strokes && i < strokes * 4; ++i) {
    const float halfway = 0.5f * (from + finishX);
    bool pastHalfway = false;
    if (!attempt([&rng] { return RandomStroke(rng); },
                 [&] {
                   const host::Vec2 at = carAt();
                   pastHalfway = pastHalfway || (at.x > halfway && at.y > lowest && carOnSomething());
                 }))
      continue;
    ++out.strokes;
    if (won) ++out.won;
    if (won || pastHalfway) ++out.close;
  }
  GamingManager::outcomeObserver = nullptr;
  GamingManager::recordAttempts = true;
  return out;
}

TrialResult PlayTrial(int level, const TrialStroke& stroke, const std::string& dataDir, double limitSeconds,
                      const ApplicationOptions& base) {
  TrialResult result;
  host::LogCapture log(host::LogCapture::Scope::ThisThread);  // this run's lines, not its neighbours'
  {
    std::unique_ptr<Application> app = CreateFreshHeadless(base, dataDir);
    if (!app) return result;
    host::Engine& engine = app->engine();

    GamingManager::recordAttempts = false;
    GamingManager::outcomeObserver = [&result](const AttemptRecord& r) {
      if (result.decided) return;
      result.decided = true;
      result.won = r.outcome == "won";
      result.record = r;
    };
    if (BootNow() && InstallBuiltPacks()) {
      StartLevelPlay(level);
      int frames = 0;
      auto armed = [] {
        GamingManager* gm = GamingManager::ins.get();
        return gm && !gm->isend && gm->_DrawLine;
      };
      while (!armed() && frames++ < kArmFrames && !engine.quitRequested()) engine.runFrame();
      result.built = armed();
      GamingManager* gm = GamingManager::ins.get();
      for (const double until = engine.time().time + stroke.waitSeconds;
           result.built && engine.time().time < until && !engine.quitRequested();)
        engine.runFrame();
      if (result.built && gm) {
        bool pointerUp = false;
        if (stroke.replay) {
          gm->_DrawLine->playRecorded(*stroke.replay);
          pointerUp = true;
        } else {
          std::vector<host::Vec2> world = stroke.guide ? guideWorldPath(stroke.shift) : stroke.points;
          if (stroke.guide && stroke.reshape) world = stroke.reshape(std::move(world));
          if (stroke.placed) {
            TyreMove* car = gm->_Carcontro.get();
            host::Node* built = gm->LeaveCreatePlace.get();
            host::Node* flag = built ? built->findDeep("WinFlage") : nullptr;
            const host::Vec2 carAt = car && car->myrg ? host::Vec2(car->myrg->node()->position()) : host::Vec2(0);
            world = stroke.placed(carAt, flag ? host::Vec2(flag->position()) : host::Vec2(4.4f, 0));
          }
          result.drawn = world;
          host::Node* n = engine.createNode("CheckStroke");
          auto* s = n->addComponent<PointerStroke>();
          for (const host::Vec2& p : world) s->points.push_back(toScreen(p));
          s->done = [&pointerUp] { pointerUp = true; };
        }
        double releasedAt = -1, upAt = -1;
        while (!result.decided && !engine.quitRequested()) {
          engine.runFrame();
          const double now = engine.time().time;
          if (pointerUp && upAt < 0) upAt = now;
          if (releasedAt < 0 && gm->attempt().releaseStep >= 0) releasedAt = now;
          if (releasedAt >= 0 && now - releasedAt > limitSeconds) break;
          if (releasedAt < 0 && upAt >= 0 && now - upAt > kReleaseWaitSeconds + (stroke.replay ? 600 : 0)) break;
          if (++frames > 200000) break;
        }
        // The end effects (sound, explosion or confetti) load after the outcome: let them arrive before the engine
        // goes.
        if (result.decided)
          for (int i = 0; i < 120 && !engine.quitRequested(); ++i) engine.runFrame();
        const AttemptRecord& played = result.decided ? result.record : gm->attempt();
        result.released = played.releaseStep >= 0;
        result.blocks = played.blocks.size();
        if (!result.decided) result.record = played;
        result.seconds = releasedAt >= 0 ? engine.time().time - releasedAt : 0;
      }
    }
    GamingManager::outcomeObserver = nullptr;
    GamingManager::recordAttempts = true;
  }
  for (const host::LogEntry& e : log.entries())
    if (e.level == host::LogLevel::Error) result.errors.push_back(e.message);
  return result;
}

std::vector<TrialStroke> PrecisionStrokes(unsigned seed) {
  std::vector<TrialStroke> out;
  char name[80];
  auto guided = [&out, &name](std::function<std::vector<host::Vec2>(std::vector<host::Vec2>)> reshape) {
    TrialStroke s{name};
    s.guide = true;
    s.reshape = std::move(reshape);
    out.push_back(std::move(s));
    return &out.back();
  };
  // Noise on every point, 0.1 to 0.4 (standard deviation, world units), six strokes of each.
  unsigned noiseSeed = seed;
  for (float sigma : {0.1f, 0.2f, 0.3f, 0.4f})
    for (int k = 0; k < 6; ++k) {
      std::snprintf(name, sizeof name, "the guide with noise %.1f (%d)", sigma, k + 1);
      guided([sigma, s = noiseSeed++](std::vector<host::Vec2> pts) {
        std::mt19937 rng(s);
        std::normal_distribution<float> noise(0, sigma);
        for (host::Vec2& p : pts) {
          const float dx = noise(rng);
          p += host::Vec2(dx, noise(rng));
        }
        return pts;
      });
    }
  // Moved 0.5 and 0.7 (past the forgiving 0.3) up, down, left and right.
  for (float d : {0.5f, 0.7f})
    for (host::Vec2 dir : {host::Vec2(0, 1), host::Vec2(0, -1), host::Vec2(-1, 0), host::Vec2(1, 0)}) {
      std::snprintf(name, sizeof name, "the guide moved %.1f (%+.0f, %+.0f)", d, dir.x, dir.y);
      guided(nullptr)->shift = dir * d;
    }
  // Cut to 85 % and 70 % of its points at its start or at its end.
  for (float keep : {0.85f, 0.7f})
    for (bool fromStart : {true, false}) {
      std::snprintf(name, sizeof name, "the guide cut to %.0f %% at its %s", keep * 100, fromStart ? "start" : "end");
      guided([keep, fromStart](std::vector<host::Vec2> pts) {
        if (pts.empty()) return pts;
        const auto n = static_cast<std::ptrdiff_t>(
            std::max<size_t>(1, static_cast<size_t>(std::lround(keep * static_cast<float>(pts.size())))));
        if (fromStart)
          pts.erase(pts.begin(), pts.end() - n);
        else
          pts.erase(pts.begin() + n, pts.end());
        return pts;
      });
    }
  // Drawn after looking at the level 3 s and 5 s (moving parts have moved on by then).
  for (double wait : {3.0, 5.0}) {
    std::snprintf(name, sizeof name, "the guide drawn after %.0f s", wait);
    guided(nullptr)->waitSeconds = wait;
  }
  return out;
}

std::vector<LevelGuide> BuiltLevelGuides(int count, const std::string& dataDir, const ApplicationOptions& base) {
  std::vector<LevelGuide> out(static_cast<size_t>(std::max(count, 0)));
  host::LogCapture log(host::LogCapture::Scope::ThisThread);  // a level that does not load is its own check's fault
  std::unique_ptr<Application> app = CreateFreshHeadless(base, dataDir);
  if (!app || out.empty() || !BootNow() || !InstallBuiltPacks()) return out;
  host::Engine& engine = app->engine();
  // The loader answers once the tables and the save are read, as for a level played: start the first one.
  StartLevelPlay(1);
  for (int frames = 0; frames < kArmFrames && !engine.quitRequested(); ++frames) {
    GamingManager* gm = GamingManager::ins.get();
    if (gm && gm->_DrawLine) break;
    engine.runFrame();
  }
  for (size_t i = 0; i < out.size(); ++i) {
    std::shared_ptr<const host::content::Template> tmpl;
    bool answered = false;
    LoadMgr::Instance()->LoadAsset("Levels/Level" + std::to_string(i + 1), [&](LoadMgr::AssetRef a) {
      tmpl = std::dynamic_pointer_cast<const host::content::Template>(a);
      answered = true;
    });
    for (int frames = 0; !answered && frames < kArmFrames && !engine.quitRequested(); ++frames) engine.runFrame();
    if (!tmpl) continue;
    // A copy without its hooks run: nothing of it takes part in the game, only its points are read.
    const std::unique_ptr<host::Node> copy = tmpl->build();
    host::Node* tips = copy ? copy->findDeep("Xuxian") : nullptr;
    const GuidePath* path = tips ? tips->getComponent<GuidePath>() : nullptr;
    if (!path) continue;
    LevelGuide& g = out[i];
    g.found = true;
    for (const host::Vec3& p : path->worldPoints()) g.corners.emplace_back(p.x, p.y);
    for (const host::Vec3& p : path->resampled(0.3f)) g.drawn.emplace_back(p.x, p.y);
  }
  return out;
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

namespace {
// What a trial's result says against what it should be; empty when it passed.
std::string judge(const TrialStroke& s, const TrialResult& r, bool mustWin) {
  char buf[200];
  if (!r.built) return s.name + ": the level was not built";
  if (!s.replay && r.blocks == 0) return s.mayLayNothing ? "" : s.name + ": laid no block (the trial proves nothing)";
  if (!r.released) return s.name + ": the stroke was never released";
  if (!r.decided) {
    std::snprintf(buf, sizeof buf, "%s: no result within %.0f s", s.name.c_str(), r.seconds);
    return buf;
  }
  if (r.won != mustWin) {
    std::snprintf(buf, sizeof buf, "%s: %s at step %lld%s%s", s.name.c_str(), r.won ? "won" : "lost",
                  static_cast<long long>(r.record.outcomeStep), r.won ? "" : ", ",
                  r.won ? "" : r.record.reason.c_str());
    return buf;
  }
  return "";
}
}  // namespace

std::vector<std::string> CurveFaults(const std::vector<LevelDifficulty>& levels, double tolerance) {
  std::vector<std::string> faults;
  const LevelDifficulty* lowestWon = nullptr;
  const LevelDifficulty* lowestClose = nullptr;
  constexpr double kSlack = 1e-9;  // shares are counts over the same battery: equal means equal
  char buf[240];
  for (const LevelDifficulty& d : levels) {
    if (lowestWon && d.wonPercent > lowestWon->wonPercent + tolerance + kSlack) {
      std::snprintf(buf, sizeof buf, "Level%d wins %.1f %% of the random strokes, %.1f points above Level%d's %.1f %%",
                    d.level, d.wonPercent, d.wonPercent - lowestWon->wonPercent, lowestWon->level,
                    lowestWon->wonPercent);
      faults.push_back(buf);
    }
    if (lowestClose && d.closePercent > lowestClose->closePercent + tolerance + kSlack) {
      std::snprintf(buf, sizeof buf, "Level%d brings %.1f %% of them close, %.1f points above Level%d's %.1f %%",
                    d.level, d.closePercent, d.closePercent - lowestClose->closePercent, lowestClose->level,
                    lowestClose->closePercent);
      faults.push_back(buf);
    }
    if (!lowestWon || d.wonPercent < lowestWon->wonPercent) lowestWon = &d;
    if (!lowestClose || d.closePercent < lowestClose->closePercent) lowestClose = &d;
  }
  return faults;
}

namespace {

// How a trial is judged: it must win, it must lose, or it is counted (a stroke of the precision battery: only a
// missing result is a fault).
enum class Judged { MustWin, MustLose, Counted };

// What one level is tried with, in the order its line reports it: the guide path (and, after it on the same worker, its
// replay), the guide path drawn late, shifted, the lazy strokes and, when asked for, the precision battery.
struct LevelTrials {
  int level = 0;
  std::vector<TrialStroke> strokes;
  std::vector<Judged> judged;
};

LevelTrials trialsOf(int level, const CheckOptions& check, const std::vector<LevelGuide>& guides) {
  LevelTrials t{level, {}, {}};
  auto add = [&t](TrialStroke s, bool win) {
    t.strokes.push_back(std::move(s));
    t.judged.push_back(win ? Judged::MustWin : Judged::MustLose);
  };
  auto guided = [](const char* name, host::Vec2 shift = {0, 0}, double wait = 0) {
    TrialStroke s{name};
    s.guide = true;
    s.shift = shift;
    s.waitSeconds = wait;
    return s;
  };
  add(guided("guide path"), true);
  add(guided("guide path drawn after 1.5 s", {0, 0}, 1.5), true);
  // The first levels teach: they forgive a stroke drawn half a unit off.
  if (level <= kForgivingLevels)
    for (const auto& [name, shift] : std::initializer_list<std::pair<const char*, host::Vec2>>{
             {"guide path 0.5 higher", {0, 0.5f}},
             {"guide path 0.5 lower", {0, -0.5f}},
             {"guide path 0.5 to the left", {-0.5f, 0}},
             {"guide path 0.5 to the right", {0.5f, 0}}})
      add(guided(name, shift), true);
  for (const auto& [name, shift] : std::initializer_list<std::pair<const char*, host::Vec2>>{
           {"guide path 0.3 higher", {0, 0.3f}},
           {"guide path 0.3 lower", {0, -0.3f}},
           {"guide path 0.3 to the left", {-0.3f, 0}},
           {"guide path 0.3 to the right", {0.3f, 0}}})
    add(guided(name, shift), true);
  for (TrialStroke& lazy : LazyStrokes()) add(std::move(lazy), false);
  // A level must ask something new: the stroke that solved the level before does not solve this one. Where it
  // falls into this level's walls it lays nothing, and that wins nothing either.
  if (check.strict && level > 1 && static_cast<size_t>(level - 1) <= guides.size() && guides[level - 2].found) {
    TrialStroke previous{"the guide of Level" + std::to_string(level - 1), guides[level - 2].drawn};
    previous.mayLayNothing = true;
    add(std::move(previous), false);
  }
  if (check.strict)
    for (TrialStroke& lazy : StrictLazyStrokes()) add(std::move(lazy), false);
  if (check.precision)
    for (TrialStroke& near : PrecisionStrokes()) {
      t.strokes.push_back(std::move(near));
      t.judged.push_back(Judged::Counted);
    }
  return t;
}

// One trial's verdict: what failed (empty when it passed); for the guide path also its replay's.
struct TrialVerdict {
  TrialResult result;
  std::vector<std::string> faults;
  bool replayed = false;
};

std::string fault(const TrialStroke& s, const TrialResult& r, bool mustWin) {
  std::string f = judge(s, r, mustWin);
  if (!f.empty() && !r.built && !r.errors.empty()) f += " (first error: " + r.errors.front() + ")";
  return f;
}

TrialVerdict runTrial(int level, const TrialStroke& s, Judged judged, bool replayAfter, const std::string& data,
                      const ApplicationOptions& base) {
  TrialVerdict v;
  v.result = PlayTrial(level, s, data, kTrialBoundSeconds, base);
  if (judged == Judged::Counted) {
    // A stroke that laid nothing or was never released is not one the level judged; one that was must end.
    if (v.result.built && v.result.released && !v.result.decided)
      v.faults.push_back(s.name + ": no result within the bound");
    return v;
  }
  if (std::string f = fault(s, v.result, judged == Judged::MustWin); !f.empty()) v.faults.push_back(f);
  if (replayAfter && v.result.decided) {
    TrialStroke replay{"replay of the guide path"};
    replay.replay = &v.result.record;
    const TrialResult again = PlayTrial(level, replay, data, kTrialBoundSeconds, base);
    v.replayed = true;
    if (std::string f = fault(replay, again, v.result.won); !f.empty()) v.faults.push_back(f);
    if (again.decided && again.record.outcomeStep != v.result.record.outcomeStep)
      v.faults.push_back("replay of the guide path: ended at step " + std::to_string(again.record.outcomeStep) +
                         ", the attempt at step " + std::to_string(v.result.record.outcomeStep));
  }
  return v;
}

// The work of a check, spread over `jobs` threads of this process: every trial and every level's battery is a run of
// its own (a fresh application), so they run side by side; a battery stays one application, as a player retrying.
// Each worker has a data directory of its own. Results land in their slots; the levels are reported in order.
class CheckWork {
 public:
  CheckWork(std::vector<LevelTrials> levels, int battery, const ApplicationOptions& base, std::string root, int jobs)
      : m_levels(std::move(levels)), m_battery(battery), m_base(base), m_root(std::move(root)) {
    for (size_t l = 0; l < m_levels.size(); ++l) {
      m_verdicts.emplace_back(m_levels[l].strokes.size());
      m_batteries.emplace_back();
      m_left.push_back(static_cast<int>(m_levels[l].strokes.size()) + (battery > 0 ? 1 : 0));
      // On one worker level by level, so each line comes as soon as it can; on more the batteries (the longest
      // items) first, so no worker is left with one at the end.
      if (battery > 0 && jobs > 1) m_items.push_back({l, kBattery});
    }
    for (size_t l = 0; l < m_levels.size(); ++l) {
      for (size_t t = 0; t < m_levels[l].strokes.size(); ++t) m_items.push_back({l, t});
      if (battery > 0 && jobs <= 1) m_items.push_back({l, kBattery});
    }
  }

  /// Runs every item on `jobs` workers (this thread among them) while `report` is called for each level, in order,
  /// as soon as its items are done.
  void run(int jobs, const std::function<void(size_t level)>& report) {
    const int workers = std::clamp(jobs, 1, std::max(1, static_cast<int>(m_items.size())));
    std::thread reporter([this, &report] {
      for (size_t l = 0; l < m_levels.size(); ++l) {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_left[l] == 0; });
        lock.unlock();
        report(l);
      }
    });
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) threads.emplace_back([this, w] { work(w); });
    work(0);
    for (std::thread& t : threads) t.join();
    reporter.join();
  }

  const LevelTrials& trials(size_t l) const { return m_levels[l]; }
  const std::vector<TrialVerdict>& verdicts(size_t l) const { return m_verdicts[l]; }
  const BatteryResult& battery(size_t l) const { return m_batteries[l]; }

 private:
  static constexpr size_t kBattery = static_cast<size_t>(-1);
  struct Item {
    size_t level;
    size_t trial;  // kBattery: the level's battery
  };

  void work(int worker) {
    const std::string data = m_root + "/data-" + std::to_string(worker);
    for (size_t i; (i = m_next++) < m_items.size();) {
      const Item item = m_items[i];
      const LevelTrials& lt = m_levels[item.level];
      if (item.trial == kBattery)
        m_batteries[item.level] = PlayBattery(lt.level, m_battery, kBatterySeed, data, m_base);
      else
        m_verdicts[item.level][item.trial] =
            runTrial(lt.level, lt.strokes[item.trial], lt.judged[item.trial], item.trial == 0, data, m_base);
      std::lock_guard lock(m_mutex);
      --m_left[item.level];
      m_done.notify_all();
    }
  }

  std::vector<LevelTrials> m_levels;
  int m_battery;
  const ApplicationOptions& m_base;
  std::string m_root;
  std::vector<Item> m_items;
  std::atomic<size_t> m_next{0};
  std::vector<std::vector<TrialVerdict>> m_verdicts;
  std::vector<BatteryResult> m_batteries;
  std::vector<int> m_left;  // items of each level not done yet
  std::mutex m_mutex;
  std::condition_variable m_done;
};

}  // namespace

int CheckJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

int CheckLevels(int first, int last, const ApplicationOptions& base, const CheckOptions& check) {
  const int battery = check.battery, jobs = check.jobs;
  if (last < first) {
    std::printf("FAIL no levels to check: the built packs hold no Levels/Level%d (build the inkway_content target)\n",
                first);
    return 1;
  }
  const std::string root = (fs::temp_directory_path() / ("inkway-levelcheck-" + std::to_string(::getpid()))).string();
  // Every built level's guide, read from the templates first: the previous level's is a trial of each level, and
  // no two levels may share one.
  const std::vector<LevelGuide> guides =
      check.strict ? BuiltLevelGuides(std::max(last, BuiltLevelCount()), root + "/guides", base)
                   : std::vector<LevelGuide>{};
  std::vector<LevelTrials> levels;
  for (int level = first; level <= last; ++level) levels.push_back(trialsOf(level, check, guides));
  CheckWork work(std::move(levels), battery, base, root, jobs);
  int failed = 0;
  std::vector<LevelDifficulty> curve, precisionCurve;
  work.run(jobs, [&](size_t l) {
    const LevelTrials& lt = work.trials(l);
    std::vector<std::string> faults;
    int trials = 0;
    int nearWon = 0, nearPlayed = 0;
    for (size_t t = 0; t < lt.strokes.size(); ++t) {
      const TrialVerdict& v = work.verdicts(l)[t];
      faults.insert(faults.end(), v.faults.begin(), v.faults.end());
      if (lt.judged[t] != Judged::Counted) {
        trials += v.replayed ? 2 : 1;
      } else if (v.result.built && v.result.released) {  // laid nothing: not a stroke the level judged
        ++nearPlayed;
        if (v.result.won) ++nearWon;
      }
    }
    const TrialResult& guided = work.verdicts(l).front().result;
    if (const size_t own = static_cast<size_t>(lt.level - 1); check.strict && own < guides.size() && guides[own].found)
      for (size_t k = 0; k < guides.size(); ++k)
        if (k != own && guides[k].found && guides[k].corners == guides[own].corners)
          faults.push_back("the same guide as Level" + std::to_string(k + 1) + " (point for point)");
    std::string figure;
    if (battery > 0) {
      const BatteryResult& b = work.battery(l);
      if (!b.built) faults.push_back("random strokes: the level was not built and armed every time");
      if (b.noResult) faults.push_back("random strokes: " + std::to_string(b.noResult) + " attempts without a result");
      char buf[200];
      std::snprintf(
          buf, sizeof buf,
          "; random strokes: %d of %d won (%.1f %%), %d past half way (%.1f %%; alone the car gets to x %.1f)", b.won,
          b.strokes, b.strokes ? 100.0 * b.won / b.strokes : 0.0, b.close,
          b.strokes ? 100.0 * b.close / b.strokes : 0.0, b.reach);
      figure = buf;
      if (b.strokes > 0) curve.push_back({lt.level, 100.0 * b.won / b.strokes, 100.0 * b.close / b.strokes});
    }
    if (check.precision) {
      char buf[120];
      std::snprintf(buf, sizeof buf, "; precision: %d of %d near-guide strokes won (%.1f %%)", nearWon, nearPlayed,
                    nearPlayed ? 100.0 * nearWon / nearPlayed : 0.0);
      figure += buf;
      if (nearPlayed > 0) {
        const double share = 100.0 * nearWon / nearPlayed;
        precisionCurve.push_back({lt.level, share, share});
      }
    }
    std::string line = "Level" + std::to_string(lt.level) + ": ";
    if (faults.empty()) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%d trials passed (guide path won at step %lld)", trials,
                    static_cast<long long>(guided.record.outcomeStep));
      line += buf + figure;
    } else {
      for (size_t i = 0; i < faults.size(); ++i) line += (i ? "; " : "") + faults[i];
      line += figure;
    }
    std::printf("%s %s\n", faults.empty() ? "ok  " : "FAIL", line.c_str());
    std::fflush(stdout);
    if (!faults.empty()) ++failed;
  });
  std::error_code ec;
  fs::remove_all(root, ec);
  bool curveFalls = true;
  if (curve.size() > 1) {
    const std::vector<std::string> faults = CurveFaults(curve);
    curveFalls = faults.empty();
    for (const std::string& f : faults)
      std::printf("FAIL difficulty curve: %s (tolerance %.1f)\n", f.c_str(), kCurveTolerance);
    if (curveFalls)
      std::printf(
          "ok   difficulty curve: the share won falls from %.1f %% (Level%d) to %.1f %% (Level%d), no level more "
          "than %.1f points above the lowest before it\n",
          curve.front().wonPercent, curve.front().level, curve.back().wonPercent, curve.back().level, kCurveTolerance);
  }
  bool precisionFalls = true;
  if (precisionCurve.size() > 1) {
    // The won share stands for both of CurveFaults' shares: say each fault once.
    std::vector<std::string> faults = CurveFaults(precisionCurve, kPrecisionTolerance);
    std::erase_if(faults, [](const std::string& f) { return f.find(" close, ") != std::string::npos; });
    precisionFalls = faults.empty();
    for (std::string f : faults) {
      // CurveFaults speaks of random strokes; here they are the near-guide ones.
      if (const size_t at = f.find("the random strokes"); at != std::string::npos)
        f.replace(at, 18, "the near-guide strokes");
      std::printf("FAIL precision curve: %s (tolerance %.1f)\n", f.c_str(), kPrecisionTolerance);
    }
    if (precisionFalls)
      std::printf(
          "ok   precision curve: the share of near-guide strokes won falls from %.1f %% (Level%d) to %.1f %% "
          "(Level%d), no level more than %.1f points above the lowest before it\n",
          precisionCurve.front().wonPercent, precisionCurve.front().level, precisionCurve.back().wonPercent,
          precisionCurve.back().level, kPrecisionTolerance);
  }
  std::printf("levels: %d ok, %d failing\n", last - first + 1 - failed, failed);
  return failed || !curveFalls || !precisionFalls ? 1 : 0;
}

}  // namespace levelplay
