#pragma once
// The two-face switches of the pause and settings pages. A switch is a pair of buttons, one per state, and shows
// only the face of its current state; tapping the shown face changes the state, and the page's refresh then swaps
// the faces. Music and sound effects are the player's saved switches (through the sound manager, which saves them
// and raises DelegateMgr::soundChange); vibration is the vibration controller's switch (raises ShakeMute).
//
//   SwitchFaces::Show(m_musicOpen, m_musicClose, !PlayerDataMgr::Instance()->IsMusiceMute());
//   OnClick(m_musicOpen, this, [] { SwitchFaces::MuteMusic(true); });

#include "host/core/object.h"

namespace host::ui {
class Button;
}  // namespace host::ui

namespace SwitchFaces {

/// Shows `onFace` and hides `offFace` when `on`, the other way round when not. A missing face is skipped.
void Show(const host::Weak<host::ui::Button>& onFace, const host::Weak<host::ui::Button>& offFace, bool on);
/// Mutes or unmutes the music alone.
void MuteMusic(bool mute);
/// Mutes or unmutes the sound effects alone.
void MuteEffects(bool mute);
/// Turns vibration on or off.
void Vibrate(bool on);

}  // namespace SwitchFaces
