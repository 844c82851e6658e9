#pragma once
// The game flow controller: switches between the menu scene and the gaming scene, keeps the GameState and
// announces every change of it (DelegateMgr::gameStateChange), checks and spends stamina before a play, and hands a
// finished level to the result page. It lives on the persistent boot node, so scene loads it starts (and their
// routines, which run on it) outlive every scene switch.
//
//   if (GameMgr::Instance()->checkStrength()) GameMgr::Instance()->GameStart(onStarted, 0);   // highest level
//   GameMgr::Instance()->ToMenuScene(onMenu);

#include <functional>

#include "game/core/GameState.h"
#include "game/core/Singleton.h"
#include "game/flow/FBData.h"
#include "game/resources/GameConfig.h"

class GameMgr : public ComponentSingleton<GameMgr> {
 public:
  using Action = std::function<void()>;

  /// The record made by the last ToGame.
  FBData curFbData;
  GameState gameState = GameState::None;
  /// From an accepted ToGame until its scene is ready; a ToGame meanwhile is refused.
  bool isToStart = false;
  /// The build settings (read from the built-in build settings when the component is created).
  GameConfig gameConfig;
  /// The id given to the last GameSucc or GameFail.
  int succId = 0;

  /// Registers the singleton, reads the build settings, then switches the log on or off by gameConfig.enableDebug.
  void onCreated() override;
  /// Hands gameConfig and this component (the host of their routines) to the resource managers; call again after
  /// changing gameConfig.
  void UseGameConfig();

  /// Loads the menu scene (gameConfig.menuScene); `action` runs once it is in place. The state is unchanged.
  void ToMenuScene(Action action, Action failed = {});
  /// Readies a level: state None, then the scene "GameScene" loads and the state becomes Ready.
  void ToGame(int lvId, Action action);
  void GameReady(FBData fBData, Action action);
  void GameLoadEnd();
  /// Closes every page and loads "GamingScene"; then the level controller binds the scene (ScenesLoadEnd) and
  /// builds level `selectleave` (0 or less: the highest level reached). Spends no stamina: call checkStrength first
  /// where a play costs one.
  void GameStart(Action action, int selectleave);
  /// A level that cannot be built (its pack, the gaming scene or the player's record does not load): `why` is logged
  /// as one line; then `levelNotBuilt` runs when set (a run straight into a level ends with exit 1), else the
  /// load-failure box opens: retry builds the same level again, cancel quits (exit 1).
  void LevelNotBuilt(int level, const std::string& why, Action action, int selectleave);
  static inline std::function<void(int level)> levelNotBuilt;
  /// The levels a play can start: 1 to the lower of the constants table's MaxLeave and the levels the packs hold
  /// ("Levels/Level1", "Levels/Level2" ... as the pack manifest lists them, counted up to the first one missing).
  static int PlayableLevels();
  /// The gate before every play, ahead of checkStrength: true when `level` (0 or less: the highest level reached)
  /// can start. Otherwise nothing is spent, the reason is logged, and the message box says so ("第{0}关暂未开放,
  /// 敬请期待!"): either button closes it and the player stays on the page the play was asked from.
  bool CheckLevel(int level);
  /// The gate before a play that costs stamina: free while stamina is unlimited (the record is saved), else one
  /// point is spent, else the stamina page opens and the answer is false.
  bool checkStrength();
  /// Stores the state and announces it, also when it is the current one.
  void SetGameState(GameState state);
  bool IsGameReady() const { return gameState == GameState::Ready; }
  bool IsGameStart() const { return gameState == GameState::Start; }
  bool IsGameOver() const { return gameState == GameState::Succ || gameState == GameState::Fail; }
  GameState GetCurState() const { return gameState; }
  /// A won level: sound, state Succ, progress moved on at once, pages closed, the result page 2 s of game time later.
  void GameSucc(int id);
  /// A lost level: sound, state Fail, pages closed, the result page 2 s of game time later.
  void GameFail(int id);
  /// Readies the player's current level again.
  void GameClear(Action action);

 private:
  void OpenResultLater(bool won);
};
