#pragma once
// The base of animated characters: enable and disable hooks that each run once per transition, and helpers over
// the actor's animator. Player and Enemy derive from it unchanged; SceneObj is the base of pooled scene objects.
#include <functional>
#include <string>
#include <vector>

#include "host/core/animator.h"
#include "host/core/component.h"
#include "host/core/object.h"

class Actor : public host::Component {
 public:
  /// The actor is enabled (between EnablePeople and DisablePeople).
  bool isEnable = false;
  host::Weak<host::Animator> anim;
  /// Clips whose lengths WaitAnimTime looks up by name.
  std::vector<host::AnimationState> animationClips;

  virtual void Init() {}
  virtual void Reset() {}
  /// Moves the actor to `posGo`'s world position, facing (0, 180, 0).
  virtual void SetStartPos(host::Node* posGo);
  /// Enables the actor once: AddListenner, then EnPeople.
  virtual void EnablePeople();
  virtual void EnPeople() {}
  virtual void AddListenner() {}
  virtual void RemoveListenner() {}
  /// Disables the actor once: RemoveListenner, then DisPeople.
  virtual void DisablePeople();
  virtual void DisPeople() {}

  /// Sets the animator's integer "State".
  void PlayerAnim(int animState);
  /// Cross-fades to `name` over `fade` seconds, or plays it at once when `fade` is 0.
  void PlayerAnimByName(const std::string& name, float fade);
  /// Freezes the animator (speed 0).
  void StopAnim();
  /// Lets it run again (speed 1).
  void PauseAnim();
  /// Calls `action` `offectTime` seconds (game time) before the clip `animName` ends, counted from now; at once,
  /// with the error "没有动画", when there is no such clip.
  void WaitAnimTime(const std::string& animName, std::function<void()> action, float offectTime);

  void onDestroyed() override { DisablePeople(); }
};

class Player : public Actor {};
class Enemy : public Player {};

class SceneObj : public host::Component {
 public:
  virtual void Init() {}
  virtual void ToReset() {}
  virtual void Recycle() {}
};

/// Kept so that scenes made with the level editor's grid snapping load; it does nothing in the game.
class EditModeGridSnap : public host::Component {};
