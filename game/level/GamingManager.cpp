#include "game/level/GamingManager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "game/ads/AdMgr.h"
#include "game/audio/MusicName.h"
#include "game/core/EventManager.h"
#include "game/core/TimerHost.h"
#include "game/flow/GameMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/level/CarTriggers.h"
#include "game/level/DrawLine.h"
#include "game/level/GuidePath.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelInk.h"
#include "game/level/LevelTheme.h"
#include "game/level/TyreMove.h"
#include "game/resources/LoadMgr.h"
#include "game/resources/ResourceHost.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageGame.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/io/prefs.h"
#include "host/physics/collider.h"
#include "host/physics/layers.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"
#include "host/render/camera.h"
#include "host/render/screen.h"

void GamingManager::onCreated() {
  ins = host::Weak<GamingManager>(this);
  TimerHost::Set(this);
  // The listeners stay for good: the controller outlives every scene.
  m_onLeaveLoadEnd =
      EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<>::Bind(this, &GamingManager::LeaveLoadEnd));
  m_onScenesLoadEnd =
      EventManager::AddListen(EventType::ScenesLoadEnd, EventCallBack<>::Bind(this, &GamingManager::ScenesLoadEnd));
}

void GamingManager::onDestroyed() {
  // A destroyed controller's listeners must not call into freed memory; remove them (the table drops empty events).
  if (EventManager::ListenerCount(EventType::LeaveLoadEnd))
    EventManager::RemoveListen(EventType::LeaveLoadEnd, m_onLeaveLoadEnd);
  if (EventManager::ListenerCount(EventType::ScenesLoadEnd))
    EventManager::RemoveListen(EventType::ScenesLoadEnd, m_onScenesLoadEnd);
}

void GamingManager::ScenesLoadEnd() {
  host::Scene* scene = host::engine().activeScene();
  if (!scene) return;
  for (auto& root : scene->roots()) {
    if (root->destroyRequested()) continue;
    if (root->name() == "CreateLinePlace") CreateLinePlace = root.get();
    if (root->name() == "Car") _Carcontro = root->getComponent<TyreMove>();
    if (root->name() == "LeaveCreatePlace") LeaveCreatePlace = root.get();
  }
  if (host::render::Camera* cam = host::render::Camera::main()) _DrawLine = cam->node()->getComponent<DrawLine>();
  if (DrawLine* d = _DrawLine.get()) d->Carcontro = _Carcontro;
  if (TyreMove* car = _Carcontro.get()) car->_DrawLine = _DrawLine;
}

void GamingManager::LoadLevelPrefab(std::function<void()> action, int selectleave) {
  PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
  if (!player) {
    if (GameMgr* flow = GameMgr::Instance())
      flow->LevelNotBuilt(selectleave, "the player's record has not been read yet", action, selectleave);
    return;
  }
  const int level = selectleave > 0 ? selectleave : player->allLevel;
  ++m_attemptSerial;
  isend = true;
  player->curLvId = level;
  host::Weak<GamingManager> self(this);
  LoadMgr::Instance()->LoadAsset(
      "Levels/Level" + std::to_string(level),
      [self, level, action = std::move(action)](LoadMgr::AssetRef asset) {
        GamingManager* gm = self.get();
        auto tmpl = std::dynamic_pointer_cast<const host::content::Template>(asset);
        if (!gm) return;
        if (!tmpl) {
          if (GameMgr* flow = GameMgr::Instance())
            flow->LevelNotBuilt(level, "Levels/Level" + std::to_string(level) + " is not a level template (its pack is "
                                "missing or damaged)", action, level);
          return;
        }
        host::Node* built = tmpl->instantiate(gm->LeaveCreatePlace.get());
        built->setPosition(host::Vec3(0));
        built->setRotation(host::Quat(1, 0, 0, 0));
        host::Node* dyn = built->find("DynamicObs");
        host::Node* yellow = dyn ? dyn->find("YellowCar") : nullptr;
        host::Node* blue = dyn ? dyn->find("BlueCar") : nullptr;
        gm->Tips = built->find("Xuxian");
        if (host::Node* tips = gm->Tips.get())
          tips->setActive(host::io::prefs().getString("Tips_" + std::to_string(level)) == "true");
        gm->havetime = 0;
        if (blue) {
          host::logInfo("本关有两辆车");
          gm->wintime = 2;
        } else {
          gm->wintime = 1;
        }
        if (yellow) {
          gm->carinitpos = yellow->position();
          yellow->setActive(false);
        }
        gm->holdLevel(built);
        level::ApplyTheme(level, built);
        MainGuiMgr* gui = MainGuiMgr::Ins();
        if (!gui) return;
        gui->OpenUI(UIType::PageGame, [self, action] {
          EventManager::BroadCast(EventType::LeaveLoadEnd);
          if (GameMgr* flow = GameMgr::Instance()) flow->SetGameState(GameState::Start);
          if (action) action();
        });
      },
      true);
}

void GamingManager::holdLevel(host::Node* built) {
  // Every body of the level stays in the play plane, and the loose ones hold still until the level is armed, so an
  // attempt starts from the same state however many frames the build and the in-game page took.
  m_heldBodies.clear();
  std::vector<host::physics::RigidBody*> bodies;
  built->getComponentsInChildren(bodies, true);
  for (host::physics::RigidBody* rb : bodies) {
    level::keepInPlayPlane(*rb);
    if (!rb->isKinematic()) {
      rb->setKinematic(true);
      m_heldBodies.emplace_back(rb);
    }
  }
  std::vector<host::physics::WheelCollider*> wheels;
  built->getComponentsInChildren(wheels, true);
  for (host::physics::WheelCollider* w : wheels) level::standOnGroundOnly(*w);
  // The lowest ground: the bottom of the lowest "StopWall" collider.
  m_lowestGround = 1e9f;
  std::vector<host::physics::BoxCollider*> boxes;
  built->getComponentsInChildren(boxes, true);
  const int stopWall = host::physics::nameToLayer("StopWall");
  for (host::physics::BoxCollider* b : boxes) {
    if (b->node()->layer() != stopWall || b->isTrigger()) continue;
    const host::Vec3 scale = b->node()->lossyScale();
    const float centre = b->node()->position().y + b->center().y * scale.y;
    m_lowestGround = std::min(m_lowestGround, centre - 0.5f * std::abs(b->size().y * scale.y));
  }
  if (m_lowestGround > 1e8f) m_lowestGround = -1e9f;  // a level without ground: only the view bounds it
  readInkRule(built);
  m_step = -1;
  m_attempt = {};
  m_lastStars = 0;
}

void GamingManager::initgamestate() {
  isend = false;
  // A new attempt: the last one's loss is behind it. (Kept until the settling ended, it swallowed a loss in this
  // attempt's first half second, and the same losing stroke then won after a retry.)
  islose = false;
  for (auto& w : m_heldBodies)
    if (host::physics::RigidBody* rb = w.get()) rb->setKinematic(false);
  m_heldBodies.clear();
  m_carTriggers.clear();
  std::vector<CarDieTrigger*> triggers;
  if (TyreMove* car = _Carcontro.get()) car->node()->getComponentsInChildren(triggers, true);
  if (host::Node* built = LeaveCreatePlace.get()) built->getComponentsInChildren(triggers, true);
  for (CarDieTrigger* t : triggers) m_carTriggers.emplace_back(t);
  m_step = 0;
  m_attempt = {};
  m_hintNode = nullptr;
  if (host::Node* place = LeaveCreatePlace.get(); place && m_hint.level > 0 && PlayerDataMgr::Instance()->playerData &&
                                                  m_hint.level == PlayerDataMgr::Instance()->playerData->curLvId &&
                                                  !m_hint.stroke.empty())
    m_hintNode = level::buildFailureHint(place, m_hint);
  m_attempt.level = PlayerDataMgr::Instance()->playerData ? PlayerDataMgr::Instance()->playerData->curLvId : 0;
  m_attempt.contentVersion = ResourceHost::config->version;
  m_attempt.fixedStep = host::engine().fixedDeltaTime();
}

void GamingManager::readInkRule(host::Node* built) {
  // The level's own rule, else the guide path's length as the par and no budget.
  m_inkPar = 0;
  m_inkBudget = 0;
  if (!built) return;
  if (host::Node* tips = built->findDeep("Xuxian"))
    if (auto* guide = tips->getComponent<GuidePath>()) m_inkPar = level::PathLength(guide->worldPoints());
  if (auto* ink = built->getComponentInChildren<LevelInk>(true)) {
    if (ink->par > 0 && std::isfinite(ink->par)) m_inkPar = ink->par;
    if (ink->budget > 0 && std::isfinite(ink->budget)) m_inkBudget = ink->budget;
  }
}

float GamingManager::inkUsed() const {
  const DrawLine* d = _DrawLine.get();
  return d ? d->inkUsed() : 0.0f;
}

void GamingManager::blockLaid(host::Vec3 at) {
  if (m_step < 0) return;
  // The player draws again: the last attempt's hint has done its work.
  if (host::Node* hint = m_hintNode.get()) hint->destroy();
  m_hintNode = nullptr;
  m_attempt.blocks.push_back({at.x, at.y, m_step});
}

void GamingManager::strokeReleased() {
  if (m_step < 0) return;
  m_attempt.releaseStep = m_step;
}

void GamingManager::fixedUpdate() {
  if (m_step < 0) return;
  ++m_step;
  if (m_step == kSettleSteps) {
    // The level has settled: from here every report counts (the car's brakes come off at the same step).
    if (m_attempt.outcome.empty() && havetime == 0) {
      isend = false;
      islose = false;
    }
  }
  if (!m_attempt.outcome.empty()) return;
  checkCarsInPlay();
  if (m_attempt.outcome.empty() && m_attempt.releaseStep >= 0 && m_step - m_attempt.releaseStep >= kAttemptSteps) {
    host::logInfo("the attempt ran out of time");
    // The player car's part may be over (it reached its flag): then the second car is the one that did not arrive.
    Faill(isend, "time limit");
  }
}

bool GamingManager::outOfPlay(host::Vec3 at) const {
  if (at.y < m_lowestGround - kBelowGroundMargin) return true;
  host::render::Camera* cam = host::render::Camera::main();
  const host::Vec2 screen = host::render::screenSize();
  if (!cam || screen.x <= 0 || screen.y <= 0) return false;
  // The margin in pixels: kOutOfViewMargin world units at the car's depth.
  const host::Vec3 s = cam->worldToScreenPoint(at);
  const host::Vec3 s1 = cam->worldToScreenPoint(at + host::Vec3(kOutOfViewMargin, 0, 0));
  const float m = std::abs(s1.x - s.x);
  if (s.z <= 0) return true;                          // behind the camera
  return s.x < -m || s.x > screen.x + m || s.y < -m;  // above the view is allowed: what goes up comes down
}

void GamingManager::checkCarsInPlay() {
  for (auto& w : m_carTriggers) {
    CarDieTrigger* t = w.get();
    host::Node* body = t ? t->node()->parent() : nullptr;
    if (!body || !body->activeInHierarchy()) continue;
    if (!outOfPlay(body->position())) continue;
    host::logInfo("a car left the play area at (" + std::to_string(body->position().x) + ", " +
                  std::to_string(body->position().y) + ")");
    t->outOfPlay();
    if (!m_attempt.outcome.empty()) return;
  }
}

host::Vec2 GamingManager::lossMark(bool isblue) const {
  host::Vec3 at = carinitpos;
  if (isblue) {
    std::vector<BlueCarMove*> blue;
    if (host::Node* place = LeaveCreatePlace.get()) place->getComponentsInChildren(blue, true);
    if (!blue.empty() && blue[0]->myrg) at = blue[0]->myrg->node()->position();
  } else if (TyreMove* car = _Carcontro.get(); car && car->myrg) {
    at = car->myrg->node()->position();
  }
  return inView(at);
}

host::Vec2 GamingManager::inView(host::Vec3 at) {
  // A car lost off screen is marked at the edge it left by.
  return {std::clamp(at.x, -5.0f, 5.0f), std::clamp(at.y, -7.2f, 11.0f)};
}

void GamingManager::decided(bool won) {
  if (!m_attempt.outcome.empty() || m_step < 0) return;
  m_attempt.outcome = won ? "won" : "lost";
  m_attempt.outcomeStep = m_step;
  m_attempt.reason = won ? "" : m_lossReason;
  if (recordAttempts && m_attempt.releaseStep >= 0) AttemptRecord::write(m_attempt, AttemptRecord::replayFolder());
  if (outcomeObserver) outcomeObserver(m_attempt);
}

void GamingManager::destroyallLineandLeave() {
  ++m_attemptSerial;
  host::Node* built = LeaveCreatePlace.get();
  if (!built) return;
  // The end effects go with the level: no confetti or smoke carries into the next attempt.
  for (auto& w : m_effects)
    if (host::Node* fx = w.get()) fx->destroy();
  m_effects.clear();
  // Out of the world at once, destroyed at the end of the frame: a rebuild in the same call (retry, next, restart)
  // must not meet the old level's bodies or strokes (a new hostage touched by the last attempt's stroke, a car that
  // starts against the old one).
  for (auto& c : built->children()) {
    c->setActive(false);
    c->destroy();
  }
  if (host::Node* strokes = CreateLinePlace.get())
    for (auto& c : strokes->children()) {
      c->setActive(false);
      c->destroy();
    }
}

void GamingManager::openTips() {
  if (host::Node* t = Tips.get()) t->setActive(true);
}

void GamingManager::effect(const char* path, host::Vec3 at, float seconds) {
  LoadMgr::Instance()->LoadAsset(
      path,
      [at, seconds](LoadMgr::AssetRef asset) {
        auto tmpl = std::dynamic_pointer_cast<const host::content::Template>(asset);
        if (!tmpl) return;
        host::Node* fx = tmpl->instantiate(nullptr);
        fx->setPosition(at);
        host::Weak<host::Node> copy(fx);
        if (GamingManager* gm = GamingManager::ins.get()) gm->m_effects.push_back(copy);
        level::afterRealSeconds(seconds, [copy] {
          if (host::Node* n = copy.get()) n->destroy();
        });
      },
      true);
}

void GamingManager::dieExplo(host::Vec3 postion) {
  level::playSound(MusicName::boom);
  effect("Levels/Prefab/ef_explosion", {postion.x, postion.y, postion.z - 1.5f}, 1);
}

void GamingManager::wineff(host::Node* flag) {
  if (flag) effect("Levels/Prefab/ef_confetti", flag->position(), 2);
}

std::function<void()> GamingManager::cleanUp() {
  host::Weak<GamingManager> self(this);
  return [self] {
    if (GamingManager* gm = self.get()) {
      gm->destroyallLineandLeave();
      if (DrawLine* d = gm->_DrawLine.get()) d->InitDraw();
    }
  };
}

void GamingManager::openResultLater(bool won, float seconds) {
  host::Weak<GamingManager> self(this);
  const int attempt = m_attemptSerial;
  level::afterRealSeconds(seconds, [self, won, attempt] {
    GamingManager* gm = self.get();
    if (!gm) return;
    // The player may have left the finished attempt meanwhile (home, or a restart): its result is not shown over
    // whatever came next.
    if (gm->m_attemptSerial != attempt || !gm->LeaveCreatePlace) {
      host::logInfo("the finished level has been left; its result page does not open");
      return;
    }
    gm->openResult(won);
  });
}

void GamingManager::openResult(bool won) {
  const int attempt = m_attemptSerial;
  if (resultObserver) resultObserver(won);
  // An observer that moved on to another level (autoplay) has left this attempt: no result page over the next one.
  if (m_attemptSerial != attempt) return;
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) {
    // A pause opened between the outcome and its result page gives way to it (and gives game time back).
    if (gui->PageIsOpen(UIType::PagePause)) gui->CloseUI(UIType::PagePause);
    gui->OpenUI(UIType::PageGameOver, {},
                {won, CallBack(cleanUp()), won ? m_lastStars : 0, won ? std::string() : m_lossCause});
  }
}

void GamingManager::win(host::Node* flage, bool isblue) {
  if (!isblue && isend) return;
  if (!isblue) {
    isend = true;
    if (TyreMove* car = _Carcontro.get()) {
      car->vertical = 0;
      car->setbrakeTorque(CarBrake::AfterWin);
      car->pullUp();
    }
  }
  wineff(flage);
  ++havetime;
  host::logInfo(std::to_string(wintime) + "胜利" + std::to_string(havetime) + level::flagText(isblue));
  level::playHaptic(HapticPattern::Success);
  if (havetime < wintime) return;

  level::playSound(MusicName::success);
  AdMgr::instance().StopRecord(nullptr, nullptr);
  PlayerDataMgr* pdm = PlayerDataMgr::Instance();
  m_lastStars = level::StarsForInk(inkUsed(), m_inkPar);
  host::logInfo("ink " + std::to_string(inkUsed()) + " of par " + std::to_string(m_inkPar) + ": " +
                std::to_string(m_lastStars) + " stars");
  if (PlayerData* data = pdm->playerData.get()) {
    pdm->RecordStars(data->curLvId, m_lastStars);
    pdm->LevelWon(data->curLvId);
    // Saved at once: a crash or a quit before the result page closes must not lose the level just won.
    pdm->Save();
  }
  host::logInfo("赢了！");
  decided(true);
  m_hint = {};
  openResultLater(true, 1);
}

void GamingManager::lossAt(const char* cause, host::Vec3 at) {
  m_pendingCause = cause ? cause : "";
  m_pendingPlace = at;
}

namespace {
// The cause the result page names for a loss reported without one.
const char* causeOf(const std::string& reason) {
  if (reason == "stall") return "stall";
  if (reason == "time limit") return "time";
  if (reason == "out of play") return "fell";
  if (reason == "hostage") return "hostage";
  return "spikes";
}
}  // namespace

void GamingManager::Faill(bool isblue, const char* reason) {
  // The cause and place told for this report belong to it alone, whether it counts or not.
  const std::string cause = std::exchange(m_pendingCause, {});
  const std::optional<host::Vec3> place = std::exchange(m_pendingPlace, std::nullopt);
  // Once the level is won, nothing loses it any more: a second car that stalls against the end wall after both
  // arrivals would otherwise open a second, losing result page.
  if (havetime >= wintime) return;
  if (!isblue && isend) return;
  if (!isblue) isend = true;
  if (islose) return;
  if (PageGame* page = level::inGamePage()) page->SetRestartInteractable(false);
  if (MainGuiMgr* gui = MainGuiMgr::Find()) {
    if (gui->PageIsOpen(UIType::PagePause)) gui->CloseUI(UIType::PagePause);
    if (gui->PageIsOpen(UIType::PageTips)) gui->CloseUI(UIType::PageTips);
  }
  islose = true;
  m_lossReason = reason ? reason : (isblue ? "second car" : "hazard");
  m_lossCause = cause.empty() ? causeOf(m_lossReason) : cause;
  decided(false);
  if (m_attempt.releaseStep >= 0) {
    m_hint.level = m_attempt.level;
    m_hint.stroke.clear();
    for (const AttemptRecord::Block& b : m_attempt.blocks) m_hint.stroke.emplace_back(b.x, b.y);
    m_hint.mark = place ? inView(*place) : lossMark(isblue);
  }
  if (TyreMove* car = _Carcontro.get()) car->vertical = 0;
  host::logInfo(std::string("输了！进来") + level::flagText(isblue));
  level::playSound(MusicName::fail);
  level::playHaptic(HapticPattern::Failure);
  openResultLater(false, 1.5f);
  if (TyreMove* car = _Carcontro.get()) car->setbrakeTorque(CarBrake::Held);
}
