#pragma once
// The settings page, opened from the home page: the music, sound-effect and vibration switches, each changed on its
// own (the pause page's music face also switches the effects; this one does not), and the links to the privacy
// policy and the user agreement (the template binds the link texts to the actions "SecretData" and "UseData").
//
// Each switch is a pair of faces showing one at a time (game/ui/SwitchFaces.h):
//   m_musicOpen / m_musicClose   music plays / is muted        the player's musicMute
//   m_soundOpen / m_soundClose   effects play / are muted      the player's soundMute
//   m_muteOpen  / m_muteClose    vibration on / off            the preference "ISVIBRATE"
// The faces follow changes made anywhere while the page is open, and are set again at every opening.

#include "game/core/EventCallBack.h"
#include "game/ui/PageBase.h"
#include "host/core/node.h"
#include "host/core/object.h"

namespace host::ui {
class Button;
class Image;
class Text;
}  // namespace host::ui

class PageSetting : public PageBase {
 public:
  PageSetting();

  host::Weak<host::ui::Button> m_mask;
  host::Weak<host::ui::Button> m_close;
  /// The dialog body that pops in.
  host::Weak<host::Node> m_bg;
  /// The three switch icons.
  host::Weak<host::ui::Image> m_music;
  host::Weak<host::ui::Image> m_sound;
  host::Weak<host::ui::Image> m_mute;
  host::Weak<host::ui::Button> m_musicOpen;
  host::Weak<host::ui::Button> m_musicClose;
  host::Weak<host::ui::Button> m_soundOpen;
  host::Weak<host::ui::Button> m_soundClose;
  host::Weak<host::ui::Button> m_muteOpen;
  host::Weak<host::ui::Button> m_muteClose;
  /// The privacy-policy and user-agreement link texts.
  host::Weak<host::ui::Text> m_yinsi;
  host::Weak<host::ui::Text> m_yh;

  void PageInit() override;
  void PageOpen(const PageParams& params) override;
  void AddListenner() override;
  void RemoveListenner() override;
  void onDestroyed() override;

  /// Shows the face of each switch's current state.
  void RefershSwitch();
  /// The vibration switch changed to `open`: logs "True" or "False", then refreshes every switch.
  void RefershSwitch(bool open);
  /// Opens the privacy policy in the web view page.
  void SecretData();
  /// Opens the user agreement in the web view page.
  void UseData();
  /// Closes the page.
  void ClickClose();

 private:
  EventCallBack<> m_onSound;
  EventCallBack<bool> m_onVibration;
};
