#pragma once
// What the pages of the play loop share: the restart of the in-game and pause pages, the replay of the result page's
// next and restart buttons (both rebuild the current level after spending a stamina point), the way home, earning a
// level's tip and the stamina display.
//
//   PlayLoop::Restart();                          // in-game / pause page: brake, pay, rebuild, release the brake
//   PlayLoop::Replay(cleanUp, [] { ... });        // result page: save, pay, clean up, rebuild, then the callback
//   PlayLoop::GoHome();                           // the menu scene, then only the home page
//
// Before paying, GameMgr::CheckLevel: a level the packs do not hold says so in the message box and costs nothing.
// Paying is GameMgr::checkStrength: free while stamina is unlimited, else one point, else the stamina page opens and
// nothing is rebuilt.

#include <string>

#include "game/ui/PageParams.h"

namespace PlayLoop {

/// Seconds of real time after a restart's rebuild before the car's brake is released.
inline constexpr float kBrakeReleaseSeconds = 1;

/// The restart of the in-game and pause pages: the car brakes at once; when a play may start, the strokes and the
/// level go, drawing resets, the pause page closes and the current level is rebuilt; 1 s (real time) after it is in
/// place the brake is released. Without stamina the stamina page opens and the car stays braked.
void Restart();

/// The result page's next and restart buttons: saves the player's record and, when a play may start, runs `cleanUp`
/// (the finished level goes) and rebuilds the current level; `built` runs once it is in place and the in-game page
/// has opened. Without stamina the stamina page opens over the result page and nothing changes: the finished level
/// stays on screen under the result page. False then.
bool Replay(const CallBack& cleanUp, CallBack built);

/// The strokes and the level go, drawing resets and `level` is built again; `built` runs once it is in place. What
/// the restart and the result page's buttons do after paying; harnesses that play attempt after attempt (autoplay,
/// the level checker, the soak, the script's "retry") call it directly.
void Rebuild(int level, CallBack built = nullptr);

/// Loads the menu scene; once it is in, closes every open page and opens the home page.
void GoHome();

/// A rewarded video for the current level's tip; on success the tip stays earned (preference "Tips_" + level is
/// "true"), the level's guide path shows and the tip page closes.
void GetTip();

/// Whether stamina is unlimited now, the current points and the cap.
struct Stamina {
  bool unlimited = false;
  int now = 0;
  int max = 0;
};
Stamina CurrentStamina();

/// "999" while unlimited, else "now/max" ("3/5"): the in-game page's count.
std::string GameStaminaText(const Stamina& s);
/// "999/999" while unlimited, else "now/max": the top bar's count.
std::string TopStaminaText(const Stamina& s);

}  // namespace PlayLoop
