#pragma once
// The level controller: binds the gaming scene's fixed nodes once that scene has loaded, builds a level from its
// template, decides when a level is won or lost, plays the end effects, moves the player's progress on and opens
// the result page. It also hosts every timer of the game (see timecounter), so it lives on the persistent boot node
// for the whole process.
//
// An attempt: built (isend set) -> armed by drawing (isend clear) -> running (stroke released, cars drive) ->
// won (result page 1 s later) or lost (1.5 s later) -> cleared by the result page's clean-up or a restart.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/core/EventCallBack.h"
#include "game/level/AttemptRecord.h"
#include "game/level/FailureHint.h"
#include "host/core/component.h"
#include "host/core/node.h"
#include "host/core/context.h"

class CarDieTrigger;
class DrawLine;
class TyreMove;
namespace host::physics {
class RigidBody;
}

class GamingManager : public host::Component {
 public:
  /// The live level controller: set when it is created, never cleared; test it before use.
  static inline host::PerEngine<host::Weak<GamingManager>> ins;
  /// First condition of the result page's interstitial; nothing changes it.
  static inline host::PerEngine<bool> iscanshowinsAD = true;
  /// Told every request to open the result page, with its first parameter (won), at the moment of the request.
  /// The level checker and the autoplay judge a level by it; the game itself does not use it. An observer that
  /// moves on to another level within the call keeps that result page from opening.
  static inline host::PerEngine<std::function<void(bool won)>> resultObserver;

  /// The attempt's clock and its bounds: counts fixed steps once the level is armed, ends the settling after
  /// kSettleSteps, loses a car that left the play area and an attempt that ran past kAttemptSteps after the release.
  static constexpr int kSettleSteps = 25;     // 0.5 s of fixed steps: brakes released, the attempt counts
  static constexpr int kAttemptSteps = 1500;  // 30 s after the release without a result: the attempt is lost
  /// How far (world units) a car may go past the camera's view or below the level's lowest ground before it is
  /// out of play.
  static constexpr float kOutOfViewMargin = 1.5f;
  static constexpr float kBelowGroundMargin = 1.0f;

  void onCreated() override;
  void onDestroyed() override;
  void fixedUpdate() override;

  /// Binds the gaming scene's fixed nodes by name; called once the gaming scene has loaded.
  void ScenesLoadEnd();
  /// The level is in place (nothing to do here; the drawing component and in-game page answer it).
  void LeaveLoadEnd() {}
  /// Builds level `selectleave` (0 or less: the highest level reached), opens the in-game page and runs `action`
  /// once the level is in place. Called by GameMgr::GameStart once the gaming scene has loaded, and by the restart
  /// and next-level buttons.
  void LoadLevelPrefab(std::function<void()> action, int selectleave);
  /// Takes the built level and every stroke out of play at once (hidden, out of the physics world) and destroys them
  /// at the end of the frame; nothing without LeaveCreatePlace.
  void destroyallLineandLeave();
  /// Shows the level's guide path (after its tip has been earned).
  void openTips();
  /// Clears isend: the level is armed and the attempt's clock starts (the level's loose bodies, held still since
  /// the build, simulate from here). Called by drawing.
  void initgamestate();
  /// The stroke was released at this fixed step of the attempt (drawing tells).
  void strokeReleased();
  /// A block of the stroke was laid at this step (drawing tells): recorded for the attempt's replay.
  void blockLaid(host::Vec3 at);
  /// Fixed steps since the level was armed (the step of the attempt now), -1 while not armed.
  int64_t attemptStep() const { return m_step; }
  /// The attempt has its result (won or lost): later contacts change nothing and log nothing.
  bool decidedAttempt() const { return !m_attempt.outcome.empty(); }
  /// The attempt being played: level, blocks, release and (once decided) its outcome.
  const AttemptRecord& attempt() const { return m_attempt; }
  /// Whether finished attempts are written under <data-dir>/replays (off while a replay plays).
  static inline host::PerEngine<bool> recordAttempts = true;
  /// Told when an attempt's outcome is decided, with its record (replays and the level checker listen).
  static inline host::PerEngine<std::function<void(const AttemptRecord&)>> outcomeObserver;
  /// What the last lost attempt left for the next one at its level (level 0: nothing).
  const level::FailureHint& failureHint() const { return m_hint; }
  /// The built level's three-star par (its LevelInk par, else its guide path's length; 0 without either) and its
  /// ink budget (0: none), world units of stroke.
  float inkPar() const { return m_inkPar; }
  float inkBudget() const { return m_inkBudget; }
  /// Reads the built level's ink rule (done by the build; again after a LevelInk was changed).
  void readInkRule(host::Node* built);
  /// The ink the attempt's stroke has used so far (world units).
  float inkUsed() const;
  /// The stars the last won attempt earned (0 until a win).
  int lastStars() const { return m_lastStars; }
  /// The lowest point of the level's ground (world y), from its "StopWall" colliders.
  float lowestGround() const { return m_lowestGround; }
  /// Explosion at a death, 1.5 nearer the camera than `postion`; removed 1 s (real time) later.
  void dieExplo(host::Vec3 postion);
  /// Confetti at a reached flag; removed 2 s (real time) later.
  void wineff(host::Node* flag);
  /// A car reached its flag (isblue: the second car at a "FlageBlue" flag; else the player car at "WinFlage").
  void win(host::Node* flage, bool isblue);
  /// A loss (isblue: the second car; else the player car or a hostage). `reason` goes into the attempt's record
  /// ("stall", "hostage", "out of play", "time limit"; default "hazard", or "second car").
  void Faill(bool isblue, const char* reason = nullptr);
  /// What the next loss report is about, told just before it by the one who makes it: the cause the result page names
  /// (an Id of the "lossReason" table: "fell", "spikes", "saw", "hostage", "car", "stall", "time") and where it
  /// happened (the last attempt's cross goes there). Without it a loss is placed at its car and named by its reason.
  void lossAt(const char* cause, host::Vec3 at);
  /// The cause of the last loss (an Id of the "lossReason" table), "" after a win.
  const std::string& lossCause() const { return m_lossCause; }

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
  /// A loss has been handled in this attempt; later losses are ignored. Cleared when the next attempt is armed.
  bool islose = false;

 private:
  /// The clean-up the result page runs: the level and strokes go, drawing resets.
  std::function<void()> cleanUp();
  void openResult(bool won);
  /// Opens the result page `seconds` (real time) from now, unless the attempt has been left by then: the level was
  /// cleared or rebuilt, or the gaming scene has gone (the player went home).
  void openResultLater(bool won, float seconds);
  void effect(const char* path, host::Vec3 at, float seconds);
  /// The outcome of the attempt is decided: recorded, written, told.
  void decided(bool won);
  /// Cars out of play (below the ground, off screen) lose as a death would.
  void checkCarsInPlay();
  bool outOfPlay(host::Vec3 at) const;

  /// Holds the built level's loose bodies still and keeps every body in the play plane; finds the lowest ground.
  void holdLevel(host::Node* built);

  /// Where the car that lost was, for the next attempt's hint (inside the view).
  host::Vec2 lossMark(bool isblue) const;
  /// A world point brought inside the view, for the cross.
  static host::Vec2 inView(host::Vec3 at);

  int64_t m_step = -1;
  std::string m_lossReason;
  std::string m_lossCause;
  /// The next loss report's cause and place (lossAt), consumed by it.
  std::string m_pendingCause;
  std::optional<host::Vec3> m_pendingPlace;
  level::FailureHint m_hint;
  std::vector<host::Weak<host::Node>> m_effects;  // explosions and confetti still showing
  host::Weak<host::Node> m_hintNode;
  AttemptRecord m_attempt;
  float m_lowestGround = -1e9f;
  float m_inkPar = 0;
  float m_inkBudget = 0;
  int m_lastStars = 0;
  /// The level's dynamic bodies, held kinematic from the build until the level is armed.
  std::vector<host::Weak<host::physics::RigidBody>> m_heldBodies;
  std::vector<host::Weak<CarDieTrigger>> m_carTriggers;

  EventCallBack<> m_onScenesLoadEnd, m_onLeaveLoadEnd;
  /// Counts builds and clear-ups of the level: a pending result belongs to the attempt it was counted in.
  int m_attemptSerial = 0;
};
