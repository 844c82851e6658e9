#include "game/app/LevelPlay.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "game/flow/GameEnter.h"
#include "game/flow/GameMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/level/GuidePath.h"
#include "game/resources/ABMgr.h"
#include "game/resources/ABUpdateMgr.h"
#include "game/resources/ConfigMgr.h"
#include "game/resources/LoadMgr.h"
#include "game/resources/ResourceHost.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PlayLoop.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/core/json.h"
#include "host/core/log.h"
#include "host/input/frontend.h"
#include "host/input/input.h"
#include "host/input/script.h"
#include "host/io/data_dir.h"
#include "host/render/camera.h"

namespace fs = std::filesystem;

namespace levelplay {

bool InstallBuiltPacks() {
  ABMgr::Instance()->LoadAssetPath();
  const std::string dest = ABMgr::Instance()->abRootPath;
  const std::string data = host::io::dataDir();
  if (dest.size() <= data.size() + 1 || dest.compare(0, data.size(), data) != 0) {
    host::logError("the pack folder " + dest + " is not inside the data directory; no packs installed");
    return false;
  }
  // <data dir>/Fire/<platform>/<version>/ is a copy of cdn/gmvrt_kiln/<key>/Fire/<platform>/<version>/.
  const fs::path source = fs::path(host::content::runtimeDir()) / "cdn" / "gmvrt_kiln" / ResourceHost::config->gameKey /
                          dest.substr(data.size() + 1);
  std::error_code ec;
  if (!fs::is_directory(source, ec)) {
    host::logError("no built packs at " + source.string() + " (build the inkway_content target)");
    return false;
  }
  // Nothing in the data directory is followed: a link where a folder or a pack goes (planted there, or left by
  // anything else) is removed, never written through, and a real folder or file takes its place.
  auto noLinkAt = [&](const fs::path& p) {
    std::error_code linkEc;
    if (fs::is_symlink(fs::symlink_status(p, linkEc))) fs::remove(p, linkEc);
  };
  fs::path at(data);
  for (const auto& part : fs::path(dest.substr(data.size() + 1))) {
    at /= part;
    noLinkAt(at);
    fs::create_directory(at, ec);
  }
  std::string why;
  for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path to = fs::path(dest) / it->path().lexically_relative(source);
    noLinkAt(to);
    if (it->is_directory(ec)) {
      fs::create_directory(to, ec);
      continue;
    }
    // A plain copy, not a durable write: the folder is a scratch copy of the build's packs that every run installs
    // again (a level checker installs them once per trial), so waiting for the disk buys nothing.
    if (!it->is_regular_file(ec)) {
      why = it->path().string() + " is not a regular file";
      break;
    }
    if (!fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, ec)) break;
  }
  if (ec || !why.empty()) {
    host::logError("installing the built packs into " + dest + " failed: " + (why.empty() ? ec.message() : why));
    return false;
  }
  host::logInfo("built packs installed into " + dest);
  return true;
}

void HotUpdateThen(std::function<void()> done) {
  ABUpdateMgr::showWindow = [](ABUpdateMgr::Ask kind, const std::string&, const std::string& message,
                               ABUpdateMgr::Action ok) {
    if (kind == ABUpdateMgr::Ask::Download) {
      host::logInfo("hot update: " + message + " (accepted)");
      if (ok) ok();
      return;
    }
    host::logError("hot update failed: " + message);
    if (host::Engine* e = host::Engine::current()) e->quit(1);
  };
  ABUpdateMgr::Instance()->CheckUpdate(std::move(done), GameMgr::Instance());
}

namespace {
bool boot(std::function<void()> then, bool now) {
  return BootGame(
      [then = std::move(then)]() mutable {
        if (GameEnter* enter = GameEnter::Instance())
          enter->takeOver = std::move(then);
        else
          host::logError("the boot scene has no GameEnter: the run cannot go on");
      },
      now);
}
}  // namespace

bool BootThen(std::function<void()> then) { return boot(std::move(then), false); }

bool BootNow() {
  return boot([] {}, true);
}

void RebuildLevel(int level) {
  if (MainGuiMgr* gui = MainGuiMgr::Ins())
    for (UIType type : {UIType::PagePause, UIType::PageGameOver, UIType::PageTips})
      if (gui->PageIsOpen(type)) gui->CloseUI(type);
  PlayLoop::Rebuild(level);
}

void StartLevelPlay(int level, std::function<void()> started) {
  // A run straight into a level that cannot be built ends (exit 1) instead of showing the backdrop for ever; the
  // one line that says why is the flow controller's.
  GameMgr::levelNotBuilt = [](int) { host::engine().quit(1); };
  ConfigMgr::Instance()->Init();
  ConfigMgr::Instance()->LoadConfig([level, started] {
    PlayerDataMgr::Instance()->Init();
    GameMgr* flow = GameMgr::Instance();
    if (!flow) {
      host::logError("no GameMgr: the level cannot start");
      host::engine().quit(1);
      return;
    }
    flow->GameStart(started, level);
  });
}

int CurrentLevel() {
  const PlayerData* p = PlayerDataMgr::Instance()->playerData.get();
  return p ? p->curLvId : 0;
}

std::vector<host::Vec2> GuideScreenPath(float spacing) {
  std::vector<host::Vec2> out;
  GamingManager* gm = GamingManager::ins.get();
  host::Node* tips = gm ? gm->Tips.get() : nullptr;
  GuidePath* path = tips ? tips->getComponent<GuidePath>() : nullptr;
  host::render::Camera* cam = host::render::Camera::main();
  if (!path || !cam) return out;
  for (const host::Vec3& p : path->resampled(spacing)) {
    const host::Vec3 s = cam->worldToScreenPoint(p);
    out.emplace_back(s.x, s.y);
  }
  return out;
}

void PointerStroke::update() {
  host::input::InputSystem* input = host::input::inputSystem();
  if (!input) return;
  if (m_next < points.size()) {
    if (m_next == 0)
      input->pressPointer(points[0]);
    else
      input->movePointer(points[m_next]);
    ++m_next;
    return;
  }
  input->releasePointer();
  if (done) done();
  node()->destroy();  // the node was made for the stroke: it goes with it
}

namespace {
// The prefab a "place" step is waiting for, and whether its load has answered.
std::pair<std::shared_ptr<std::shared_ptr<const host::content::Template>>, std::shared_ptr<bool>> s_placeLoad;

// A finger along screen points handed over by `points` on the step's first frame: down on the first, one point a
// frame, up on the frame after the last unless `release` is false (the finger stays down for the next steps).
host::input::StepResult fingerAlong(host::input::StepContext& ctx,
                                    const std::function<std::vector<host::Vec2>()>& points, bool release) {
  if (ctx.frame == 0) {
    const std::vector<host::Vec2> pts = points();
    if (pts.empty()) {
      ctx.fail("no level with a guide path is in place");
      return host::input::StepResult::Done;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const host::Vec2& p : pts) list.push_back({p.x, p.y});
    ctx.state["points"] = list;
    ctx.input.pressPointer({pts[0].x, pts[0].y});
    return host::input::StepResult::Continue;
  }
  const nlohmann::json& list = ctx.state["points"];
  const size_t i = static_cast<size_t>(ctx.frame);
  if (i < list.size()) {
    ctx.input.movePointer({list[i][0].get<float>(), list[i][1].get<float>()});
    return host::input::StepResult::Continue;
  }
  if (release) ctx.input.releasePointer();
  return host::input::StepResult::Done;
}
}  // namespace

std::vector<host::Vec2> WorldScreenPath(const std::vector<host::Vec2>& corners, float spacing) {
  std::vector<host::Vec2> out;
  host::render::Camera* cam = host::render::Camera::main();
  if (!cam || corners.empty() || !(spacing > 0)) return out;
  auto toScreen = [cam](host::Vec2 w) {
    const host::Vec3 s = cam->worldToScreenPoint({w.x, w.y, DrawLine::kPlaneZ});
    return host::Vec2(s.x, s.y);
  };
  out.push_back(toScreen(corners.front()));
  for (size_t i = 1; i < corners.size(); ++i) {
    const float len = glm::distance(corners[i - 1], corners[i]);
    const int n = std::clamp(static_cast<int>(std::ceil(len / spacing)), 1, 1000);
    for (int k = 1; k <= n; ++k)
      out.push_back(toScreen(corners[i - 1] + (corners[i] - corners[i - 1]) * (static_cast<float>(k) / n)));
  }
  return out;
}

namespace {

host::input::StepResult placeStep(host::input::StepContext& ctx) {
  // A prefab put into the level in place, as a level template would place it: a level author trying a part.
  GamingManager* gm = GamingManager::ins.get();
  host::Node* level =
      gm && gm->LeaveCreatePlace && gm->LeaveCreatePlace->childCount() ? gm->LeaveCreatePlace->child(0) : nullptr;
  if (!level) {
    ctx.fail("no level is in place");
    return host::input::StepResult::Done;
  }
  if (ctx.frame == 0) {
    const std::string path = "Levels/Prefab/" + ctx.step["place"].get<std::string>();
    auto state = std::make_shared<std::shared_ptr<const host::content::Template>>();
    auto done = std::make_shared<bool>(false);
    LoadMgr::Instance()->LoadAsset(
        path,
        [state, done](LoadMgr::AssetRef a) {
          *state = std::dynamic_pointer_cast<const host::content::Template>(a);
          *done = true;
        },
        true);
    s_placeLoad = {state, done};
  }
  if (!*s_placeLoad.second) {
    if (std::string within; ctx.waitExpired(&within)) {
      ctx.fail("the prefab did not load within " + within);
      return host::input::StepResult::Done;
    }
    return host::input::StepResult::Continue;
  }
  const auto tmpl = *s_placeLoad.first;
  s_placeLoad = {};
  if (!tmpl) {
    ctx.fail("Levels/Prefab/" + ctx.step["place"].get<std::string>() + " is not a template");
    return host::input::StepResult::Done;
  }
  host::Node* n = tmpl->instantiate(level);
  auto vec = [&ctx](const char* key, host::Vec3 fallback) {
    const nlohmann::json& v = ctx.step.contains(key) ? ctx.step[key] : nlohmann::json();
    if (!v.is_array()) return fallback;
    return host::Vec3(v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : fallback.z);
  };
  n->setLocalPosition(vec("at", {0, 0, DrawLine::kPlaneZ}));
  n->setLocalScale(vec("scale", host::Vec3(1)));
  n->setLocalEulerAngles(vec("rotation", host::Vec3(0)));
  return host::input::StepResult::Done;
}

std::string checkPlace(const nlohmann::json& step) {
  if (!step["place"].is_string() || step["place"].get<std::string>().empty() ||
      step["place"].get<std::string>().find("..") != std::string::npos)
    return "\"place\" takes a prefab name under Levels/Prefab";
  for (const char* key : {"at", "scale", "rotation"}) {
    if (!step.contains(key)) continue;
    const nlohmann::json& v = step[key];
    bool ok = v.is_array() && (v.size() == 2 || v.size() == 3);
    for (const nlohmann::json& x : ok ? v : nlohmann::json::array())
      ok = ok && x.is_number() && std::abs(x.get<double>()) < 1000;
    if (!ok) return std::string("\"") + key + "\" takes [x, y] or [x, y, z], each within 1000";
  }
  return host::input::checkWaitBound(step);
}

host::input::StepResult drawWorldStep(host::input::StepContext& ctx) {
  return fingerAlong(
      ctx,
      [&ctx] {
        std::vector<host::Vec2> corners;
        for (const nlohmann::json& p : ctx.step["draw_world"])
          corners.emplace_back(p[0].get<float>(), p[1].get<float>());
        return WorldScreenPath(corners);
      },
      ctx.step.value("lift", true));
}

std::string checkDrawWorld(const nlohmann::json& step) {
  const nlohmann::json& pts = step["draw_world"];
  bool ok = pts.is_array() && !pts.empty() && pts.size() <= 1000;
  for (const nlohmann::json& p : ok ? pts : nlohmann::json::array())
    ok = ok && p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number() &&
         std::abs(p[0].get<double>()) < 100 && std::abs(p[1].get<double>()) < 100;
  if (!ok) return "\"draw_world\" takes 1 to 1000 points [x, y] of the stroke plane, each within 100 units";
  if (step.contains("lift") && !step["lift"].is_boolean()) return "\"lift\" takes true or false";
  return "";
}

host::input::StepResult drawGuideStep(host::input::StepContext& ctx) {
  return fingerAlong(
      ctx, [] { return GuideScreenPath(); }, true);
}

std::string checkDrawGuide(const nlohmann::json& step) {
  return step["draw_guide"] == true ? "" : "\"draw_guide\" takes true";
}

host::input::StepResult retryStep(host::input::StepContext& ctx) {
  GamingManager* gm = GamingManager::ins.get();
  if (!gm || !gm->LeaveCreatePlace) {
    ctx.fail("no level is in place");
    return host::input::StepResult::Done;
  }
  PlayLoop::Rebuild(CurrentLevel());  // what the result page's retry does, without paying
  return host::input::StepResult::Done;
}

std::string checkRetry(const nlohmann::json& step) { return step["retry"] == true ? "" : "\"retry\" takes true"; }

host::input::StepResult waitLevelStep(host::input::StepContext& ctx) {
  // Built and armed: drawing takes a stroke from now on.
  const int want = ctx.step["wait_level"].get<int>();
  GamingManager* gm = GamingManager::ins.get();
  DrawLine* d = gm ? gm->_DrawLine.get() : nullptr;
  if (gm && !gm->isend && d && d->iscanDraw && CurrentLevel() == want) return host::input::StepResult::Done;
  if (std::string within; ctx.waitExpired(&within)) {
    ctx.fail("level " + std::to_string(want) + " was not in place and armed within " + within + " (current level " +
             std::to_string(CurrentLevel()) + ")");
    return host::input::StepResult::Done;
  }
  return host::input::StepResult::Continue;
}

std::string checkWaitLevel(const nlohmann::json& step) {
  if (!host::input::wholeNumberIn(step["wait_level"], 1, std::numeric_limits<int>::max()))
    return "\"wait_level\" needs a level number";
  return host::input::checkWaitBound(step);
}

}  // namespace

void RegisterLevelScriptSteps() {
  host::input::ScriptRunner::registerStep("place", placeStep, checkPlace);
  host::input::ScriptRunner::registerStep("draw_world", drawWorldStep, checkDrawWorld);
  host::input::ScriptRunner::registerStep("draw_guide", drawGuideStep, checkDrawGuide);
  host::input::ScriptRunner::registerStep("retry", retryStep, checkRetry);
  host::input::ScriptRunner::registerStep("wait_level", waitLevelStep, checkWaitLevel);
}

namespace {
// Plays the levels of an autoplay run one after the other, as a player who draws every guide path would.
struct Autoplay {
  int first = 1;
  int level = 1;
  int last = 1;
  int lost = 0;
  bool awaitingResult = false;
};
host::PerEngine<Autoplay> g_autoplay;

void drawGuideWhenArmed(int frames);

void nextLevel() {
  // What the result page's buttons do: clean up, then build the next level.
  PlayLoop::Rebuild(g_autoplay->level, [] { drawGuideWhenArmed(0); });
}

void drawGuideWhenArmed(int frames) {
  // The level arms 0.5 s (real time) after it is in place; draw once it has.
  GamingManager* gm = GamingManager::ins.get();
  if (!gm) return;
  if (gm->isend && frames < 600) {
    host::engine().atEndOfFrame([frames] { drawGuideWhenArmed(frames + 1); });
    return;
  }
  host::Node* n = host::engine().createNode("AutoplayStroke");
  auto* stroke = n->addComponent<PointerStroke>();
  stroke->points = GuideScreenPath();
  g_autoplay->awaitingResult = true;
}
}  // namespace

void StartReplay(const AttemptRecord& record) {
  GamingManager::recordAttempts = false;  // a replay is not a new attempt
  if (record.contentVersion != ResourceHost::config->version)
    host::logWarning("replay: the attempt was played on content " + record.contentVersion + ", this is " +
                     ResourceHost::config->version);
  if (std::abs(record.fixedStep - host::engine().fixedDeltaTime()) > 1e-6f)
    host::logWarning("replay: the attempt ran at a fixed step of " + std::to_string(record.fixedStep) +
                     " s, this run at " + std::to_string(host::engine().fixedDeltaTime()) + " s");
  GamingManager::outcomeObserver = [record](const AttemptRecord& played) {
    const bool same = played.outcome == record.outcome && played.outcomeStep == record.outcomeStep;
    host::logInfo("replay: " + played.outcome + " at step " + std::to_string(played.outcomeStep) + "; recorded " +
                  record.outcome + " at step " + std::to_string(record.outcomeStep) +
                  (same ? " (the same)" : " (different)"));
    // The end effects still show: quit once the result would open.
    host::engine().quit(same ? 0 : 1);
  };
  StartLevelPlay(record.level, [record] {
    GamingManager* gm = GamingManager::ins.get();
    if (DrawLine* d = gm ? gm->_DrawLine.get() : nullptr) d->playRecorded(record);
  });
}

void StartAutoplay(int first, int last) {
  if (last < first) {
    host::logError("autoplay: the built packs hold no Levels/Level" + std::to_string(first));
    host::engine().quit(1);
    return;
  }
  *g_autoplay = {first, first, last, 0, false};
  GamingManager::resultObserver = [](bool won) {
    if (!g_autoplay->awaitingResult) return;
    g_autoplay->awaitingResult = false;
    host::logInfo("autoplay: level " + std::to_string(g_autoplay->level) + (won ? " won" : " lost"));
    if (!won) ++g_autoplay->lost;
    if (g_autoplay->level >= g_autoplay->last) {
      const int played = g_autoplay->last - g_autoplay->first + 1;
      host::logInfo("autoplay: " + std::to_string(played - g_autoplay->lost) + " of " + std::to_string(played) +
                    " levels won");
      host::engine().quit(g_autoplay->lost ? 1 : 0);
      return;
    }
    ++g_autoplay->level;
    nextLevel();
  };
  StartLevelPlay(first, [] { drawGuideWhenArmed(0); });
}

}  // namespace levelplay
