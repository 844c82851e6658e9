#include "game/level/GamingManager.h"

#include <memory>
#include <string>

#include "game/ads/AdMgr.h"
#include "game/audio/MusicName.h"
#include "game/core/EventManager.h"
#include "game/core/TimerHost.h"
#include "game/flow/GameMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/level/DrawLine.h"
#include "game/level/LevelCommon.h"
#include "game/level/TyreMove.h"
#include "game/resources/LoadMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageGame.h"
#include "host/content/template.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/io/prefs.h"
#include "host/render/camera.h"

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
    host::logError("LoadLevelPrefab: the player's record has not been read yet");
    return;
  }
  const int level = selectleave > 0 ? selectleave : player->allLevel;
  ++m_attempt;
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
          host::logError("Levels/Level" + std::to_string(level) + " is not a level template");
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
        MainGuiMgr* gui = MainGuiMgr::Ins();
        if (!gui) return;
        gui->OpenUI(UIType::PageGame, [self, action] {
          EventManager::BroadCast(EventType::LeaveLoadEnd);
          if (GameMgr* flow = GameMgr::Instance()) flow->SetGameState(GameState::Start);
          if (action) action();
          level::afterRealSeconds(0.5f, [self] {
            if (GamingManager* g = self.get()) {
              g->isend = false;
              g->islose = false;
            }
          });
        });
      },
      true);
}

void GamingManager::destroyallLineandLeave() {
  ++m_attempt;
  host::Node* built = LeaveCreatePlace.get();
  if (!built) return;
  for (auto& c : built->children()) c->destroy();
  if (host::Node* strokes = CreateLinePlace.get())
    for (auto& c : strokes->children()) c->destroy();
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
  const int attempt = m_attempt;
  level::afterRealSeconds(seconds, [self, won, attempt] {
    GamingManager* gm = self.get();
    if (!gm) return;
    // The player may have left the finished attempt meanwhile (home, or a restart): its result is not shown over
    // whatever came next.
    if (gm->m_attempt != attempt || !gm->LeaveCreatePlace) {
      host::logInfo("the finished level has been left; its result page does not open");
      return;
    }
    gm->openResult(won);
  });
}

void GamingManager::openResult(bool won) {
  const int attempt = m_attempt;
  if (resultObserver) resultObserver(won);
  // An observer that moved on to another level (autoplay) has left this attempt: no result page over the next one.
  if (m_attempt != attempt) return;
  if (MainGuiMgr* gui = MainGuiMgr::Ins()) gui->OpenUI(UIType::PageGameOver, {}, {won, CallBack(cleanUp())});
}

void GamingManager::win(host::Node* flage, bool isblue) {
  if (!isblue && isend) return;
  if (!isblue) {
    isend = true;
    if (TyreMove* car = _Carcontro.get()) {
      car->vertical = 0;
      car->setbrakeTorque(CarBrake::AfterWin);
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
  if (PlayerData* data = pdm->playerData.get()) {
    if (data->curLvId == data->allLevel)
      pdm->ToNextLevel();
    else
      data->curLvId += 1;
  }
  host::logInfo("赢了！");
  openResultLater(true, 1);
}

void GamingManager::Faill(bool isblue) {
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
  if (TyreMove* car = _Carcontro.get()) car->vertical = 0;
  host::logInfo(std::string("输了！进来") + level::flagText(isblue));
  level::playSound(MusicName::fail);
  level::playHaptic(HapticPattern::Failure);
  openResultLater(false, 1.5f);
  if (TyreMove* car = _Carcontro.get()) car->setbrakeTorque(CarBrake::Held);
}
