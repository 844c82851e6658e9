#pragma once
// The level controller. It also hosts every timer of the game (see timecounter), so it lives on the persistent
// boot node for the whole process.

#include <functional>

#include "game/core/EventCallBack.h"
#include "host/core/component.h"
#include "host/core/node.h"

class GamingManager : public host::Component {
 public:
  /// The live level controller: set when it is created, never cleared; test it before use.
  static inline host::Weak<GamingManager> ins;
  static inline bool iscanshowinsAD = true;

  void onCreated() override;
  void onDestroyed() override;

  /// Binds the gaming scene's fixed nodes by name; called once the gaming scene has loaded.
  void ScenesLoadEnd();
  /// The level is in place (nothing to do here; the drawing component and in-game page answer it).
  void LeaveLoadEnd() {}
  /// Builds level `selectleave` (0 or less: the highest level reached) and runs `action` once the level is in
  /// place. Called by GameMgr::GameStart once the gaming scene has loaded.
  void LoadLevelPrefab(std::function<void()> action, int selectleave);

  host::Weak<host::Node> LeaveCreatePlace;
  host::Weak<host::Node> CreateLinePlace;
  int wintime = 1;
  int havetime = 0;
  host::Vec3 carinitpos{0};
  host::Weak<host::Node> Tips;
  bool isend = true;
  bool islose = false;

 private:
  EventCallBack<> m_onScenesLoadEnd, m_onLeaveLoadEnd;
};
