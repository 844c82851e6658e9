#pragma once
// The level controller: binds the gaming scene's fixed nodes once that scene has loaded, builds a level from its
// template, decides when a level is won or lost, plays the end effects, moves the player's progress on and opens
// the result page. It also hosts every timer of the game (see timecounter), so it lives on the persistent boot node
// for the whole process.
//
// An attempt: built (isend set) -> armed by drawing (isend clear) -> running (stroke released, cars drive) ->
// won (result page 1 s later) or lost (1.5 s later) -> cleared by the result page's clean-up or a restart.

#include <functional>

#include "game/core/EventCallBack.h"
#include "host/core/component.h"
#include "host/core/node.h"

class DrawLine;
class TyreMove;

class GamingManager : public host::Component {
 public:
  /// The live level controller: set when it is created, never cleared; test it before use.
  static inline host::Weak<GamingManager> ins;
  /// First condition of the result page's interstitial; nothing changes it.
  static inline bool iscanshowinsAD = true;
  /// Told every request to open the result page, with its first parameter (won), at the moment of the request.
  /// The level checker and the autoplay judge a level by it; the game itself does not use it. An observer that
  /// moves on to another level within the call keeps that result page from opening.
  static inline std::function<void(bool won)> resultObserver;

  void onCreated() override;
  void onDestroyed() override;

  /// Binds the gaming scene's fixed nodes by name; called once the gaming scene has loaded.
  void ScenesLoadEnd();
  /// The level is in place (nothing to do here; the drawing component and in-game page answer it).
  void LeaveLoadEnd() {}
  /// Builds level `selectleave` (0 or less: the highest level reached), opens the in-game page and runs `action`
  /// once the level is in place. Called by GameMgr::GameStart once the gaming scene has loaded, and by the restart
  /// and next-level buttons.
  void LoadLevelPrefab(std::function<void()> action, int selectleave);
  /// Destroys the built level and every stroke (at the end of the frame); nothing without LeaveCreatePlace.
  void destroyallLineandLeave();
  /// Shows the level's guide path (after its tip has been earned).
  void openTips();
  /// Clears isend: the level is armed. Called by drawing.
  void initgamestate() { isend = false; }
  /// Explosion at a death, 1.5 nearer the camera than `postion`; removed 1 s (real time) later.
  void dieExplo(host::Vec3 postion);
  /// Confetti at a reached flag; removed 2 s (real time) later.
  void wineff(host::Node* flag);
  /// A car reached its flag (isblue: the second car at a "FlageBlue" flag; else the player car at "WinFlage").
  void win(host::Node* flage, bool isblue);
  /// A loss (isblue: the second car; else the player car or a hostage).
  void Faill(bool isblue);

  host::Weak<DrawLine> _DrawLine;
  host::Weak<host::Node> LeaveCreatePlace;
  host::Weak<host::Node> CreateLinePlace;
  host::Weak<TyreMove> _Carcontro;
  /// Finish arrivals that make a win: 1, or 2 in a two-car level.
  int wintime = 1;
  /// Finish arrivals counted in the current attempt.
  int havetime = 0;
  /// World position of the level's player-car marker "YellowCar".
  host::Vec3 carinitpos{0};
  /// The level's guide path "Xuxian".
  host::Weak<host::Node> Tips;
  /// The player car's part of the attempt is over or not yet armed: its (and hostages') reports are ignored.
  bool isend = true;
  /// A loss has been handled in this attempt; later losses are ignored.
  bool islose = false;

 private:
  /// The clean-up the result page runs: the level and strokes go, drawing resets.
  std::function<void()> cleanUp();
  void openResult(bool won);
  /// Opens the result page `seconds` (real time) from now, unless the attempt has been left by then: the level was
  /// cleared or rebuilt, or the gaming scene has gone (the player went home).
  void openResultLater(bool won, float seconds);
  void effect(const char* path, host::Vec3 at, float seconds);

  EventCallBack<> m_onScenesLoadEnd, m_onLeaveLoadEnd;
  /// Counts builds and clear-ups of the level: a pending result belongs to the attempt it was counted in.
  int m_attempt = 0;
};
