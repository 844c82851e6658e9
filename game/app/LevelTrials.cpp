// The level checker's trials: the strokes it plays (the lazy strokes, the random strokes of the difficulty battery,
// the strokes near each level's guide) and the headless runs that play them, one application each.
#include "game/app/LevelCheck.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "game/app/Application.h"
#include "game/app/LevelPlay.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/level/GuidePath.h"
#include "game/level/TyreMove.h"
#include "game/resources/LoadMgr.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"
#include "host/render/camera.h"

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

std::vector<TrialStroke> PlacedLazyStrokes() {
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

namespace {

// One run of the difficulty battery on a level: its attempts, one after another, in one application.
class BatteryRun {
 public:
  BatteryRun(int level, host::Engine& engine, BatteryResult& out) : m_level(level), m_engine(engine), m_out(out) {
    GamingManager::recordAttempts = false;
    GamingManager::outcomeObserver = [this](const AttemptRecord& r) {
      if (m_outcomes++ == 0) m_won = r.outcome == "won";
    };
  }
  ~BatteryRun() {
    GamingManager::outcomeObserver = nullptr;
    GamingManager::recordAttempts = true;
  }

  /// How far the car gets on its own: a tap at the far right lays one block out of its way, and the furthest the car
  /// drives on something is where the level stops it.
  float reachAlone() {
    float reach = -1e9f;
    for (int i = 0; i < 4 && m_out.built; ++i)
      if (attempt(
              [] {
                return std::vector<host::Vec2>{{5.2f, 3.0f}};
              },
              [&] {
                if (carOnSomething()) reach = std::max(reach, carAt().x);
              }))
        break;
    return reach;
  }

  /// `strokes` random strokes (at most four times as many tries), counting the wins and the attempts whose car got
  /// past half way from `from` to the finish ("close": a wall or a gap beyond the middle of the screen does not
  /// count every stroke as close).
  void randomStrokes(int strokes, unsigned seed, float from) {
    std::mt19937 rng(seed);
    for (int i = 0; m_out.built && m_out.strokes < strokes && i < strokes * 4; ++i) {
      const float halfway = 0.5f * (from + m_finishX);
      bool pastHalfway = false;
      if (!attempt([&rng] { return RandomStroke(rng); },
                   [&] {
                     const host::Vec2 at = carAt();
                     pastHalfway = pastHalfway || (at.x > halfway && at.y > m_lowest && carOnSomething());
                   }))
        continue;
      ++m_out.strokes;
      if (m_won) ++m_out.won;
      if (m_won || pastHalfway) ++m_out.close;
    }
  }

  float startX() const { return m_startX; }

 private:
  static bool armed() {
    GamingManager* gm = GamingManager::ins.get();
    return gm && !gm->isend && gm->_DrawLine && gm->attemptStep() >= 0;
  }
  void runFor(double seconds, const std::function<bool()>& until) {
    const double end = m_engine.time().time + seconds;
    while (m_engine.time().time < end && !until() && !m_engine.quitRequested()) m_engine.runFrame();
  }
  static host::Vec2 carAt() {
    GamingManager* gm = GamingManager::ins.get();
    TyreMove* car = gm ? gm->_Carcontro.get() : nullptr;
    host::physics::RigidBody* body = car ? car->myrg.get() : nullptr;
    return body ? host::Vec2(body->node()->position()) : host::Vec2(0);
  }
  // A wheel stands on the ground or a stroke: the car drives, it does not fly or fall.
  static bool carOnSomething() {
    GamingManager* gm = GamingManager::ins.get();
    TyreMove* car = gm ? gm->_Carcontro.get() : nullptr;
    if (car)
      for (const auto& w : car->wheelCollider)
        if (w.get() && w.get()->isGrounded()) return true;
    return false;
  }

  // Builds the level (the first time) or rebuilds it as the result page's retry button does, and reads the course
  // once it is armed: where the car starts, the furthest flag (a two-car level's blue flag lies beyond the yellow),
  // and the lowest a car may drive and still be on its way (no lower than a bridge level with the finish's ground:
  // not in a trench or a pit). False when it could not be armed.
  bool build() {
    if (m_first)
      StartLevelPlay(m_level);
    else
      RebuildLevel(m_level);
    m_first = m_rebuild = false;
    runFor(15, armed);
    GamingManager* gm = GamingManager::ins.get();
    if (!armed()) return false;
    m_startX = carAt().x;
    host::Node* built = gm->LeaveCreatePlace.get();
    host::Node* flag = built ? built->findDeep("WinFlage") : nullptr;
    host::Node* blueFlag = built ? built->findDeep("FlageBlue") : nullptr;
    m_finishX = flag ? flag->position().x : m_startX + 8.6f;
    if (blueFlag) m_finishX = std::max(m_finishX, blueFlag->position().x);
    m_lowest = (flag ? flag->position().y : 0.0f) + 0.4f;
    return true;
  }

  // One attempt on the level, built anew unless the last stroke laid nothing (drawn over the ground: the level is
  // still armed and the next stroke is drawn on it, as a player would draw again). `onFrame` sees the car until the
  // outcome. False when no stroke was released or the level could not be armed.
  bool attempt(const std::function<std::vector<host::Vec2>()>& draw, const std::function<void()>& onFrame) {
    if (m_rebuild && !build()) {
      m_out.built = false;
      return false;
    }
    GamingManager* gm = GamingManager::ins.get();
    m_outcomes = 0;
    m_won = false;
    for (int tries = 0; tries < 8 && gm->attempt().releaseStep < 0 && m_outcomes == 0; ++tries) {
      bool up = false;
      host::Node* n = m_engine.createNode("BatteryStroke");
      auto* s = n->addComponent<PointerStroke>();
      for (const host::Vec2& p : draw()) s->points.push_back(toScreen(p));
      s->done = [&up] { up = true; };
      runFor(5, [&] { return up; });
      runFor(0.1, [] { return false; });  // the release waits for the next fixed step
    }
    if (gm->attempt().releaseStep < 0 && m_outcomes == 0) return false;
    m_rebuild = true;
    runFor(kTrialBoundSeconds, [&] {
      onFrame();
      return m_outcomes > 0;
    });
    runFor(1.6, [] { return false; });  // the result page opens 1 or 1.5 s after the outcome; the retry closes it
    if (m_outcomes == 0) ++m_out.noResult;
    return true;
  }

  int m_level;
  host::Engine& m_engine;
  BatteryResult& m_out;
  int m_outcomes = 0;
  bool m_won = false;
  float m_startX = 0, m_finishX = 0, m_lowest = 0;
  bool m_rebuild = true, m_first = true;
};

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
  if (!BootNow() || !InstallBuiltPacks()) {
    out.built = false;
    return out;
  }
  BatteryRun run(level, app->engine(), out);
  out.reach = run.reachAlone();
  run.randomStrokes(strokes, seed, std::max(out.reach, run.startX()));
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
  // The loader answers once the tables, the save and the installed packs are read, as for a level played: start the
  // first one and wait until it is armed.
  StartLevelPlay(1);
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGuideReadSeconds);
       std::chrono::steady_clock::now() < until && !engine.quitRequested();) {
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
    // The pack loads off the main thread: wait for its answer, bounded by wall-clock time (a template that does not
    // load never answers).
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGuideReadSeconds);
         !answered && std::chrono::steady_clock::now() < until && !engine.quitRequested();)
      engine.runFrame();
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

}  // namespace levelplay
