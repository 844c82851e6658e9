#pragma once
// Playing levels without the boot pages: what `inkway --level N`, `inkway --autoplay`, the level checker, the level
// tests and the stroke benchmark share, each in an Application (Application.h).
//
//   BootThen(next);                      // the boot scene, as every run opens it; then `next` instead of the loading page
//   HotUpdateThen(next);                 // the packs from the object storage, the size prompt accepted
//   BootNow();                           // (tools and tests) the boot scene opened at once; the caller goes on
//   InstallBuiltPacks();                 // (tools and tests) the built packs copied into the pack folder
//   StartLevelPlay(3);                   // tables and save, then GameMgr.GameStart(level 3)
//
// The guide path of the level being played ("Xuxian") can be drawn as a player would: GuideScreenPath() gives its
// screen points, one a frame, and the draw_guide script step or a PointerStroke feed them to the pointer.

#include <functional>
#include <string>
#include <vector>

#include "game/level/AttemptRecord.h"
#include "host/core/component.h"
#include "host/core/math.h"


namespace levelplay {

/// Copies the pack folder of the built object-storage tree (cdn/ in the runtime folder) into the local pack folder
/// of the data directory, as the hot update would download it. False (logged) when the built tree is missing.
bool InstallBuiltPacks();

/// Runs the hot update from the object storage as the boot does, hosted on the flow controller (after the boot
/// node is up), with the player's answers given: the download size is accepted; a failure (version, catalogue or a pack)
/// is logged ("hot update failed: ...") and quits with exit code 1. `done` runs once the packs are in.
void HotUpdateThen(std::function<void()> done);

/// Opens the boot scene "Scenes/GameStart" as the plain boot does (its persistent boot node: the flow controller,
/// the level controller, the stamina manager, sound, vibration, telemetry and the page manager; the store-login
/// bridge) and, once the boot node has started, runs `then` in place of the loading page. False (logged) when the
/// build has no boot scene.
bool BootThen(std::function<void()> then);

/// The boot scene opened at once, before the first frame, for tools and tests that go on by themselves (the boot
/// node's start then does nothing more). False (logged) when the build has no boot scene.
bool BootNow();

/// Reads the tables and the player's save, then starts `level` through GameMgr.GameStart. `started` runs once the
/// level is in place.
void StartLevelPlay(int level, std::function<void()> started = {});

/// What the result page's retry (or next) button does, for harnesses that play attempt after attempt: the result,
/// pause and tip pages close, the level and its stroke go, and `level` is built again (armed some frames later).
void RebuildLevel(int level);

/// The screen points (pixels, bottom-left origin) of the current level's guide path, `spacing` world units apart:
/// what a finger would touch drawing it. Empty when no level with a guide path is built.
std::vector<host::Vec2> GuideScreenPath(float spacing = 0.3f);
/// The screen points of the polyline through `corners` (world x, y on the stroke plane), `spacing` apart.
std::vector<host::Vec2> WorldScreenPath(const std::vector<host::Vec2>& corners, float spacing = 0.3f);

/// The number of the level being played (the player's current level), or 0.
int CurrentLevel();

/// Registers the script steps {"draw_guide": true} (pointer down on the guide path's first point, one point a frame
/// along it, pointer up) and {"wait_level": N} (until level N is in place and armed).
void RegisterLevelScriptSteps();

/// Draws a list of screen points with the pointer, one a frame: down on the first, up the frame after the last.
/// Put it on a node of its own: the node is destroyed once the pointer has gone up.
class PointerStroke : public host::Component {
 public:
  std::vector<host::Vec2> points;
  /// Runs once the pointer has gone up.
  std::function<void()> done;
  void update() override;

 private:
  size_t m_next = 0;
};

/// `inkway --replay FILE`: plays the recorded attempt `record` (its level, its blocks at their fixed steps, its
/// release) and quits with 0 when it ends with the recorded outcome at the recorded step, else 1; logs
/// "replay: ..." with both.
void StartReplay(const AttemptRecord& record);

/// `inkway --autoplay`: plays levels first..last in order, drawing each guide path, logging each outcome
/// ("autoplay: level N won" / "lost"), then quits with 0 when every level was won, else 1.
void StartAutoplay(int first, int last);

}  // namespace levelplay
