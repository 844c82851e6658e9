#pragma once
// Animator: plays named states that move a node's local pose over time (a toy's squash, a hostage falling over).
//
// A state is a clip of key poses (time in seconds, local position offset, local Euler degrees, local scale
// factor) played from the node's pose at the moment the state starts. Play jumps to a state; CrossFade blends into it
// over a duration. Integer parameters are stored for game code and content to read. Animators advance in the late
// update of every frame by game time times `speed`.

#include <map>
#include <string>
#include <vector>

#include "host/core/component.h"
#include "host/core/math.h"

namespace host {

struct AnimationKey {
  float time = 0;  // seconds from the state's start
  Vec3 offset{0};  // added to the start position
  Vec3 euler{0};   // degrees, applied on top of the start rotation
  Vec3 scale{1};   // multiplies the start scale
};

struct AnimationState {
  std::string name;
  std::vector<AnimationKey> keys;  // by time; the last key's time is the clip length
  bool loop = false;
  float length() const { return keys.empty() ? 0 : keys.back().time; }
};

class Animator : public Component {
 public:
  /// Adds or replaces a state.
  void addState(AnimationState state);
  /// Starts `name` at once; unknown names are logged and ignored.
  void Play(const std::string& name);
  /// Blends from the current pose into `name` over `seconds`.
  void CrossFade(const std::string& name, float seconds);
  void SetInteger(const std::string& name, int value) { m_ints[name] = value; }
  int GetInteger(const std::string& name) const;
  /// Clip length of a state in seconds (0 when unknown).
  float ClipLength(const std::string& name) const;
  /// The playing state's name ("" before any).
  const std::string& currentState() const { return m_current; }
  /// Seconds into the playing state.
  float stateTime() const { return m_time; }

  float speed = 1;
  /// The state played when the animator starts ("" for none).
  std::string defaultState;

  void start() override;
  void lateUpdate() override;

 private:
  const AnimationState* find(const std::string& name) const;
  void apply(const AnimationState& s, float t, float blend);

  std::vector<AnimationState> m_states;
  std::map<std::string, int> m_ints;
  std::string m_current;
  float m_time = 0;
  float m_fade = 0, m_fadeTime = 0;
  Vec3 m_basePos{0}, m_baseScale{1};
  Quat m_baseRot{1, 0, 0, 0};
  Vec3 m_fromPos{0}, m_fromScale{1};
  Quat m_fromRot{1, 0, 0, 0};
  bool m_hasBase = false;
};

}  // namespace host
