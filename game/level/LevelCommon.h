#pragma once
// Small helpers shared by the level components: feedback (sound, haptics), real-time delays and the in-game page.

#include <functional>
#include <string>

#include "game/audio/HapticPattern.h"

class PageGame;
namespace host::physics {
class RigidBody;
class WheelCollider;
}  // namespace host::physics

namespace level {

/// Plays a game sound once, when a sound manager is there.
void playSound(const std::string& name);
/// Plays a haptic pattern, when a vibration controller is there (it applies the vibration switch itself).
void playHaptic(HapticPattern pattern);
/// Calls `fn` once after `seconds` of real time, on the timer host (the level controller).
void afterRealSeconds(float seconds, std::function<void()> fn);
/// The in-game page when it has been created, else nullptr.
PageGame* inGamePage();
/// Keeps a body in the play plane: no motion along z, no turning about x or y (cars, strokes, loose level bodies).
void keepInPlayPlane(host::physics::RigidBody& body);
/// A car's wheel stands on the ground ("StopWall") and on strokes ("Line") only, never on a hazard: a car that
/// lands on spikes meets them with its body and dies, rather than riding over them on its tyres.
void standOnGroundOnly(host::physics::WheelCollider& wheel);
/// How much of its motor torque a car's wheels get as its nose rises (0 to 1): all of it up to kRearFullDrive degrees
/// of pitch, fading to none at kRearNoDrive. A toy car blocked by a step would otherwise stand up on its rear wheels
/// against the step and climb it; with the drive gone it drops back, so only a ramp (a stroke) takes it up a step
/// taller than its wheels and clearance. Ramps the levels use stay below the fade.
constexpr float kRearFullDrive = 30;
constexpr float kRearNoDrive = 50;
float driveShare(const host::physics::RigidBody& body);
/// "True" or "False", as the game's log lines write a flag.
inline const char* flagText(bool b) { return b ? "True" : "False"; }

}  // namespace level
