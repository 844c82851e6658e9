#include "game/level/DrawLine.h"

#include <cmath>

#include <algorithm>

#include "game/core/EventManager.h"
#include "game/level/GamingManager.h"
#include "game/level/LevelCommon.h"
#include "game/level/LevelInk.h"
#include "game/level/TyreMove.h"
#include "game/resources/LoadMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageGame.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/core/reference_screen.h"
#include "host/input/input.h"
#include "host/physics/layers.h"
#include "host/physics/rigid_body.h"
#include "host/render/camera.h"
#include "host/render/mesh.h"
#include "host/render/mesh_renderer.h"
#include "host/render/screen.h"
#include "host/ui/ui_system.h"

using host::Vec3;

namespace {
const char* const kBlockTemplate = "Levels/Prefab/GamingObj/meshcube";
const char* const kStrokeTemplate = "Levels/Prefab/GamingObj/Line";

bool drawableLayer(int layer) {
  return layer == host::physics::nameToLayer("createwall") || layer == host::physics::nameToLayer("WinFlage") ||
         layer == host::physics::nameToLayer("FlageBlue");
}

// A yaw (Euler y, degrees) of exactly a half turn; the host reports angles in [0, 360).
bool halfTurn(float yaw) { return yaw == 180.0f || yaw == -180.0f; }
}  // namespace

float DrawLine::FittedFieldOfView(float fieldOfView, float w, float h) {
  constexpr float refW = host::kReferenceWidth, refH = host::kReferenceHeight;
  float x = refH;
  if (w * refH < h * refW) x = h * refW / w;
  return fieldOfView * x / refH;
}

void DrawLine::onCreated() {
  host::Weak<DrawLine> self(this);
  LoadMgr::Instance()->LoadAsset(
      kBlockTemplate,
      [self](LoadMgr::AssetRef a) {
        if (DrawLine* d = self.get()) d->meshbox = std::dynamic_pointer_cast<const host::content::Template>(a);
      },
      true);
  LoadMgr::Instance()->LoadAsset(
      kStrokeTemplate,
      [self](LoadMgr::AssetRef a) {
        if (DrawLine* d = self.get()) d->Line = std::dynamic_pointer_cast<const host::content::Template>(a);
      },
      true);
  m_onLeaveLoadEnd =
      EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<>::Bind(this, &DrawLine::LeaveLoadend));
  // The component sits on the main camera: fit that camera to the screen's shape.
  if (auto* cam = node()->getComponent<host::render::Camera>()) {
    const host::Vec2 s = host::render::screenSize();
    if (s.x > 0 && s.y > 0) cam->setFieldOfView(FittedFieldOfView(cam->fieldOfView(), s.x, s.y));
  }
}

void DrawLine::onDestroyed() {
  // The drawing component of an unloaded gaming scene must not hear the next level's broadcast.
  if (EventManager::ListenerCount(EventType::LeaveLoadEnd))
    EventManager::RemoveListen(EventType::LeaveLoadEnd, m_onLeaveLoadEnd);
}

void DrawLine::LeaveLoadend() {
  InitDraw();
  iscanDraw = true;
  if (TyreMove* car = Carcontro.get()) car->onLevelLoded();
  if (GamingManager* gm = GamingManager::ins.get()) gm->initgamestate();
  if (PageGame* page = level::inGamePage()) page->SetRestartInteractable(true);
}

void DrawLine::InitDraw() {
  if (PageGame* page = level::inGamePage()) page->SetRestartInteractable(false);
  isMousePressed = false;
  iscanDraw = false;
  iscreateline = true;
  lastcreatepos = Vec3(0);
  LineList.clear();
  pointsList.clear();
  m_inkLengths.clear();
  m_pendingHits.clear();
  m_pendingRelease = false;
  m_strokeEnded = false;
  m_replay.reset();
  m_replayNext = 0;
  if (TyreMove* car = Carcontro.get()) car->Initcar();
}

void DrawLine::Drawend() {
  if (TyreMove* car = Carcontro.get()) car->Drawend();
}

Vec3 DrawLine::GetScreenTouchPos() {
  const host::Vec2 p = host::input::touchPosition(0);
  return Vec3(p.x, p.y, 0);
}

void DrawLine::update() {
  if (!iscanDraw || m_replay) return;
  if (host::input::pointerWentDown()) {
    m_startPos = GetScreenTouchPos();
    isMousePressed = true;
  } else if (host::input::pointerWentUp()) {
    // The release waits for the next fixed step, after the hits still waiting there.
    if (!LineList.empty() || !m_pendingHits.empty()) m_pendingRelease = true;
    isMousePressed = false;
    m_loggedSelection = nullptr;
    return;
  } else if (!isMousePressed) {
    return;
  }
  m_endPos = GetScreenTouchPos();
  Vec3 point;
  if (drawableHit(m_endPos, point)) m_pendingHits.push_back(point);
}

void DrawLine::fixedUpdate() {
  if (!iscanDraw) return;
  GamingManager* gm = GamingManager::ins.get();
  if (m_replay) {
    const int64_t step = gm ? gm->attemptStep() : -1;
    const auto& blocks = m_replay->blocks;
    while (m_replayNext < blocks.size() && blocks[m_replayNext].step <= step) {
      const AttemptRecord::Block& b = blocks[m_replayNext++];
      isMousePressed = true;
      StartDraw({b.x, b.y, kPlaneZ}, true);
    }
    if (m_replay->releaseStep >= 0 && step >= m_replay->releaseStep) {
      isMousePressed = true;
      if (!LineList.empty()) release();
      isMousePressed = false;
    }
    return;
  }
  if (!m_pendingHits.empty()) {
    // Hits sampled while the finger was down, laid now even if it has lifted since.
    const bool pressed = isMousePressed;
    isMousePressed = true;
    std::vector<Vec3> hits = std::move(m_pendingHits);
    m_pendingHits.clear();
    for (const Vec3& p : hits) StartDraw(p, false);
    isMousePressed = pressed;
  }
  if (m_pendingRelease) {
    m_pendingRelease = false;
    if (!LineList.empty()) {
      isMousePressed = true;
      release();
    }
    isMousePressed = false;
  }
}

void DrawLine::release() {
  if (isMousePressed) createcolliderbylist();
  iscreateline = true;
  m_startPos = Vec3(0);
  m_endPos = Vec3(0);
  iscanDraw = false;
  if (GamingManager* gm = GamingManager::ins.get()) gm->strokeReleased();
  if (TyreMove* car = Carcontro.get()) car->Drawend();
}

void DrawLine::playRecorded(const AttemptRecord& record) {
  m_replay = record;
  m_replayNext = 0;
  m_pendingHits.clear();
  m_pendingRelease = false;
}

bool DrawLine::drawableHit(Vec3 screenpos, Vec3& point) {
  if (host::ui::UiSystem* ui = host::findSystem<host::ui::UiSystem>()) {
    if (host::Node* selected = ui->selected()) {
      // Said once per press, not every frame the finger stays down on the control.
      if (selected != m_loggedSelection.get()) host::logInfo(selected->name());
      m_loggedSelection = selected;
      return false;
    }
    // A press on a control that does not take clicks now (the restart button while a level resets, a dialog's
    // backdrop) is still the UI's: it never becomes a stroke.
    if (ui->pointerConsumed()) return false;
  }
  auto* cam = host::render::Camera::main();
  auto* world = host::findSystem<host::physics::PhysicsWorld>();
  if (!cam || !world) return false;
  ray = cam->screenPointToRay({screenpos.x, screenpos.y});
  hit = {};
  // Every layer takes the ray except the stroke's own ("Line"): a finger passing back over the stroke being drawn
  // goes on drawing behind it, and the ray never has to test the growing stroke block by block.
  uint32_t mask = host::physics::kAllLayers;
  if (const int line = host::physics::nameToLayer("Line"); line >= 0) mask &= ~(1u << line);
  if (!world->raycast(ray, 1e6f, mask, hit)) return false;
  const host::Node* n = hit.node.get();
  if (!n || !drawableLayer(n->layer())) return false;
  point = hit.point;
  return true;
}

void DrawLine::Raycs(Vec3 screenpos) {
  Vec3 point;
  if (drawableHit(screenpos, point)) StartDraw(point, false);
}

bool DrawLine::segmentBlocked(Vec3 from, Vec3 to, std::string* blocker) const {
  auto* world = host::findSystem<host::physics::PhysicsWorld>();
  const Vec3 d = to - from;
  const float len = glm::length(d);
  if (!world || len < 1e-5f) return false;
  // Every layer but the stroke's own and the drawable ones (the background, the flags).
  uint32_t mask = host::physics::kAllLayers;
  for (const char* name : {"Line", "createwall", "WinFlage", "FlageBlue", "GroundProbe"})
    if (const int l = host::physics::nameToLayer(name); l >= 0) mask &= ~(1u << l);
  const Vec3 dir = d / len;
  const Vec3 side = Vec3(-dir.y, dir.x, 0) * (boxscal.y * 0.5f);  // the block's half thickness, across the segment
  for (const Vec3& o : {Vec3(0), side, -side}) {
    // Both ways: a ray that starts inside a collider does not see it.
    for (int way = 0; way < 2; ++way) {
      const Vec3 a = (way ? to : from) + o;
      host::physics::RaycastHit h;
      if (world->raycast(host::Ray{a, way ? -dir : dir}, len, mask, h)) {
        if (blocker) *blocker = h.node ? h.node->name() : "a collider";
        return true;
      }
    }
  }
  return false;
}

void DrawLine::StartDraw(Vec3 createpos, bool forcecreate) {
  if (!iscanDraw) return;
  if (MainGuiMgr* gui = MainGuiMgr::Find();
      gui && (gui->PageIsOpen(UIType::PagePause) || gui->PageIsOpen(UIType::PageTips)))
    return;
  if (iscreateline) {
    createnewline();
    iscreateline = false;
  }
  createmesh(createpos, forcecreate);
}

void DrawLine::createnewline() {
  if (PageGame* page = level::inGamePage()) page->closeTip();
  if (!Line) {
    host::logError(std::string("the stroke template ") + kStrokeTemplate + " has not loaded; nothing is drawn");
    return;
  }
  GamingManager* gm = GamingManager::ins.get();
  host::Node* stroke = Line->instantiate(gm ? gm->CreateLinePlace.get() : nullptr);
  stroke->setPosition(Vec3(0));
  stroke->setRotation(host::Quat(1, 0, 0, 0));
  // Its blocks and joining meshes are drawn as one merged mesh, extended as blocks are laid and moved as one body.
  if (!stroke->getComponent<host::render::MergedMeshes>()) stroke->addComponent<host::render::MergedMeshes>();
  if (auto* rb = stroke->getComponent<host::physics::RigidBody>()) level::keepInPlayPlane(*rb);
  LineList.emplace_back(stroke);
  pointsList.emplace_back();
}

bool DrawLine::iscancreatemesh(Vec3 createpos, bool forcecreate) const {
  if (pointsList.empty()) return false;
  if (forcecreate) return true;
  if (pointsList.back().empty()) return true;
  return glm::distance(createpos, pointsList.back().back()) >= createdis;
}

void DrawLine::createmesh(Vec3 createpos, bool forcecreate) {
  if (!isMousePressed || m_strokeEnded || !iscancreatemesh(createpos, forcecreate)) return;
  host::Node* stroke = LineList.empty() ? nullptr : LineList.back().get();
  if (!stroke) return;
  // Whatever lays the block (a recorded attempt, a script, the pointer): never one that could not be joined, a
  // point out of the world or on top of the block before (a join of no length has no direction to turn to).
  const Vec3 planar(createpos.x, createpos.y, kPlaneZ);
  if (!std::isfinite(createpos.x) || !std::isfinite(createpos.y) ||
      std::fabs(createpos.x) > AttemptRecord::kMaxCoordinate || std::fabs(createpos.y) > AttemptRecord::kMaxCoordinate) {
    host::logError("the stroke lays no block outside the world (" + std::to_string(createpos.x) + ", " +
                   std::to_string(createpos.y) + ")");
    return;
  }
  if (!pointsList.back().empty() &&
      glm::distance(planar, pointsList.back().back()) < AttemptRecord::kMinBlockDistance) {
    host::logError("the stroke lays no block on top of the one before (" + std::to_string(createpos.x) + ", " +
                   std::to_string(createpos.y) + ")");
    return;
  }
  if (!pointsList.back().empty()) {
    std::string blocker;
    if (segmentBlocked(pointsList.back().back(), Vec3(createpos.x, createpos.y, kPlaneZ), &blocker)) {
      // Ink does not pass through things: the stroke ends at the last block before the obstacle.
      host::logInfo("the stroke ends at " + blocker);
      m_strokeEnded = true;
      return;
    }
  }
  if (GamingManager* gm = GamingManager::ins.get(); gm && gm->inkBudget() > 0 && !pointsList.back().empty()) {
    const float next = glm::distance(pointsList.back().back(), Vec3(createpos.x, createpos.y, kPlaneZ));
    if (inkUsed() + next > gm->inkBudget()) {
      host::logInfo("the stroke has used its ink");
      m_strokeEnded = true;
      return;
    }
  }
  if (!meshbox) {
    host::logError(std::string("the block template ") + kBlockTemplate + " has not loaded; nothing is drawn");
    return;
  }
  lastcreatepos = createpos;
  level::playHaptic(HapticPattern::LightImpact);
  const Vec3 at(createpos.x, createpos.y, kPlaneZ);
  host::Node* block = meshbox->instantiate(stroke);
  block->setPosition(at);
  block->setRotation(host::Quat(1, 0, 0, 0));
  block->setLocalScale(boxscal);
  pointsList.back().push_back(at);
  conectmesh(block);
  if (GamingManager* gm = GamingManager::ins.get()) gm->blockLaid(at);
}

float DrawLine::inkUsed() const {
  // The ink meter asks every frame: each list's length is kept and grows by the points laid since, summed in the
  // same order as a walk over the whole list would (so the same stars), instead of walking a 2000-point stroke.
  if (m_inkLengths.size() > pointsList.size()) m_inkLengths.clear();
  m_inkLengths.resize(pointsList.size());
  float total = 0;
  for (size_t i = 0; i < pointsList.size(); ++i) {
    const std::vector<Vec3>& points = pointsList[i];
    InkLength& kept = m_inkLengths[i];
    if (kept.points > points.size()) kept = {};
    for (size_t k = std::max<size_t>(kept.points, 1); k < points.size(); ++k)
      kept.length = level::AddPathStep(kept.length, points[k - 1], points[k]);
    kept.points = points.size();
    total += static_cast<float>(kept.length);
  }
  return total;
}

void DrawLine::createcolliderbylist() {
  for (auto& w : LineList) {
    host::Node* stroke = w.get();
    if (!stroke) continue;
    if (auto* rb = stroke->getComponent<host::physics::RigidBody>()) {
      rb->setKinematic(false);
      rb->setUseGravity(true);
    }
  }
}

std::vector<Vec3>& DrawLine::SortVec(std::vector<Vec3>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Vec3& a, const Vec3& b) { return a.x < b.x; });
  if (list[0].y < list[1].y) std::swap(list[0], list[1]);
  if (list[2].y < list[3].y) std::swap(list[2], list[3]);
  return list;
}

void DrawLine::conectmesh(host::Node* obj) {
  host::Node* stroke = obj->parent();
  if (!stroke) return;
  const size_t n = stroke->childCount();
  if (n < 2) return;
  host::Node* prev = stroke->child(n - 2);
  if (prev->name() == "contant") prev = stroke->child(n - 3);
  const Vec3 d = glm::normalize(prev->position() - obj->position());

  if (n == 2) {
    // The first block has not been turned yet: it takes the stroke's forward and points away from the second.
    defltv3 = prev->forward();
    prev->setForward(defltv3);
    prev->setRight(d);
    if (halfTurn(prev->eulerAngles().y)) {
      host::logInfo("反过来了!!!!!!");
      prev->setRight(-d);
      prev->setPosition(prev->position() + Vec3(prev->localScale().x, 0, 0));
    }
  }
  obj->setForward(defltv3);
  obj->setRight(-d);
  bool flipped = false;
  if (halfTurn(obj->localEulerAngles().y)) {
    host::logInfo("反过来了123123");
    obj->setRight(d);
    flipped = true;
  }
  const float dist = glm::distance(obj->position(), prev->position());
  if (dist > obj->localScale().x) obj->setLocalScale({dist, obj->localScale().y, obj->localScale().z});
  if (flipped) obj->setPosition(obj->position() + Vec3(obj->localScale().x, 0, 0));

  auto corner = [](host::Node* block, const char* path) {
    host::Node* m = block->find(path);
    return m ? m->position() : block->position();
  };
  std::vector<Vec3> pts{corner(prev, "Cube/2"), corner(obj, "Cube/3"), corner(prev, "Cube/4"), corner(obj, "Cube/1")};
  SortVec(pts);
  const Vec3 o(0, 0, boxscal.z);
  auto mesh = std::make_shared<host::render::Mesh>("contant");
  mesh->setVertices({pts[0], pts[1], pts[2], pts[3], pts[0] + o, pts[1] + o, pts[2] + o, pts[3] + o});
  mesh->setTriangles(
      {0, 2, 3, 3, 1, 0, 6, 2, 0, 0, 4, 6, 5, 4, 0, 0, 1, 5, 6, 4, 5, 5, 7, 6, 6, 7, 3, 3, 2, 6, 3, 7, 5, 5, 1, 3});
  mesh->setUv(std::vector<host::Vec2>(8, host::Vec2(0, 1)));
  mesh->recalculateNormals();

  // Made at the world origin so the mesh's coordinates are today's world coordinates, then attached to the stroke
  // keeping that placement: from then on it moves with the stroke.
  host::Node* joint = host::engine().createNode("contant");
  joint->setPosition(Vec3(0));
  joint->setRotation(host::Quat(1, 0, 0, 0));
  joint->setLocalScale(Vec3(1));
  joint->addComponent<host::render::MeshFilter>()->setMesh(mesh);
  auto* renderer = joint->addComponent<host::render::MeshRenderer>();
  if (auto* source = obj->getComponentInChildren<host::render::MeshRenderer>(true))
    renderer->setMaterial(source->material());
  joint->setParent(prev->parent(), true);
  joint->setLayer(stroke->layer());
}
