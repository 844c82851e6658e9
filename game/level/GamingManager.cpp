#include "game/level/GamingManager.h"

#include "game/core/EventManager.h"
#include "game/core/TimerHost.h"
#include "game/flow/PlayerDataMgr.h"
#include "host/core/engine.h"

void GamingManager::onCreated() {
  ins = host::Weak<GamingManager>(this);
  TimerHost::Set(this);
  // The listeners stay for good: the controller outlives every scene.
  m_onLeaveLoadEnd = EventManager::AddListen(EventType::LeaveLoadEnd, EventCallBack<>::Bind(this, &GamingManager::LeaveLoadEnd));
  m_onScenesLoadEnd = EventManager::AddListen(EventType::ScenesLoadEnd, EventCallBack<>::Bind(this, &GamingManager::ScenesLoadEnd));
}

void GamingManager::onDestroyed() {
  // A destroyed controller's listeners must not call into freed memory; remove them (the table drops empty events).
  if (EventManager::ListenerCount(EventType::LeaveLoadEnd)) EventManager::RemoveListen(EventType::LeaveLoadEnd, m_onLeaveLoadEnd);
  if (EventManager::ListenerCount(EventType::ScenesLoadEnd)) EventManager::RemoveListen(EventType::ScenesLoadEnd, m_onScenesLoadEnd);
}

void GamingManager::ScenesLoadEnd() {
  host::Scene* scene = host::engine().activeScene();
  if (!scene) return;
  for (auto& root : scene->roots()) {
    if (root->name() == "CreateLinePlace") CreateLinePlace = root.get();
    if (root->name() == "LeaveCreatePlace") LeaveCreatePlace = root.get();
  }
}

void GamingManager::LoadLevelPrefab(std::function<void()> action, int selectleave) {
  // The level being played becomes the player's current level (saved with the next save). Building the level's
  // template, opening the in-game page and running `action` come with the level itself.
  (void)action;
  PlayerData* player = PlayerDataMgr::Instance()->playerData.get();
  if (!player) return;
  player->curLvId = selectleave > 0 ? selectleave : player->allLevel;
}
