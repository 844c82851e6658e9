#pragma once
// The pause page: continue, restart, home, and three two-face switches (music, sound effects, vibration). Each
// switch has one face per state and shows the face of the current state; tapping a face changes the state.
//   m_music / m_dismusic   music plays / is muted; muting the music also mutes the effects, unmuting unmutes both
//   m_sound / m_dissound   effects play / are muted
//   m_mute / m_dismute     vibration on / off
// Opening the page changes neither the time scale nor the game state: the level goes on underneath, but no stroke
// can be started while the page is open.

#include "game/core/EventCallBack.h"
#include "game/ui/PageBase.h"
#include "host/core/node.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
}  // namespace host::ui

class PagePause : public PageBase {
 public:
  host::Weak<host::ui::Button> m_home;
  host::Weak<host::ui::Button> m_continue;
  host::Weak<host::ui::Button> m_restart;
  host::Weak<host::ui::Button> m_music;
  host::Weak<host::ui::Button> m_dismusic;
  host::Weak<host::ui::Button> m_sound;
  host::Weak<host::ui::Button> m_dissound;
  host::Weak<host::ui::Button> m_mute;
  host::Weak<host::ui::Button> m_dismute;
  /// The panel that pops in, and the dimmed backdrop under it.
  host::Weak<host::Node> m_bg;
  host::Weak<host::Node> m_mask;

  void PageInit() override;
  /// Also stops level play: game time stands still while the page is open (the time scale is 0, as under a
  /// video), so the car neither drives nor loses behind it; real-time timers (the stamina refill) go on.
  void PageOpen(const PageParams& params) override;
  /// Gives the time scale back: play resumes from exactly where it stopped.
  void PageClose() override;
  void AddListenner() override;
  void RemoveListenner() override;
  void onDestroyed() override;

  /// The music and sound-effect faces follow the player's saved switches.
  void RefershSwitch();
  /// The vibration faces follow `on`.
  void VibChange(bool on);
  /// Closes the page.
  void Continue();
  /// Stops the screen recording, loads the menu scene (game time running again) and then shows only the home page.
  void ToHome();
  /// The restart of the in-game page.
  void Restart();

 private:
  /// Stops game time and remembers the time scale it found (once).
  void holdTime();
  /// Gives back the time scale held, if any.
  void releaseTime();

  bool m_holding = false;
  float m_heldTimeScale = 1;
  EventCallBack<> m_onSound;
  EventCallBack<bool> m_onVibration;
};
