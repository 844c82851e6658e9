#pragma once
// The boot component. When the boot scene starts it readies the page manager, opens the loading page and pins its
// node across scene loads; the loading page then asks it (LoadingEnd) to load the configuration tables and the
// player's save, and later asks GameMgr for the menu scene.
//
// While the game has no loading page (no "PageLoading" page type is registered), the boot goes on by itself:
// LoadingEnd, the real-name step (PageRealnameios::Verify) and then GameMgr::ToMenuScene, logging "进入菜单场景:"
// with the scene's name once it is open, and then opens the home page PageReady.
//
//   RegisterFlowSchemas();   // with the other schemas, at start
//   BootGame();              // opens the built-in boot scene "GameStart"

#include <functional>

#include "game/core/Singleton.h"
#include "host/core/object.h"

class MainGuiMgr;

class GameEnter : public ComponentSingleton<GameEnter> {
 public:
  using Action = std::function<void()>;

  /// The page manager of the boot scene (set with the scene content).
  host::Weak<MainGuiMgr> mainGuiMgr;
  /// What the run does once the boot node has started, in place of the loading page's boot (tables, save, hot
  /// update, menu): the level modes, the level checker, the level tests and the benchmarks set it when the boot scene
  /// opens (BootGame's `opened`), so every run has the same boot node and differs only in what it does next.
  Action takeOver;

  void start() override;
  /// Loads the configuration tables, then the player's save (read or created), then runs `action`.
  void LoadingEnd(Action action);
  /// Opens the menu scene, then runs `opened` (by default: opens the home page PageReady). When it cannot be loaded,
  /// the message box says so and offers a retry (this again) or quitting (exit code 1).
  static void ToMenu(Action opened = {});
  /// True while the menu scene has failed to load and has not opened since: a run that ends then has failed.
  static bool BootStuck();
};

/// Opens the built-in boot scene "Scenes/GameStart" in place of every open scene. False (logged) when the build
/// has no boot scene. `opened` runs once the scene is in place, after its components' created hooks (the build
/// settings are then set) and before their start hooks begin the boot. With `now`, the scene opens at once (tools
/// and tests that build before the first frame), else at the end of this frame.
bool BootGame(std::function<void()> opened = {}, bool now = false);
