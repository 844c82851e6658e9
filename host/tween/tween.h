#pragma once
// Tweens: values moved over time along an easing curve.
//
//   host::tween::Tweens tweens(engine);                        // once, beside the engine (a frame-loop system)
//   auto t = host::tween::scaleTo(node, Vec3(1), 0.5f).setEase(Ease::OutQuint).setRealTime(true);
//   t.onComplete([] { ... });
//   t.kill();                                                  // stop where it is; kill(true) jumps to the end
//
// Tweens advance in frame step 8, after late update. A tween's clock starts in the frame it is made: that frame it
// takes its start value (the property's value at that moment, or when its sequence reaches it) and shows it; each
// later frame adds the frame's game time, or real time for a real-time tween (which keeps moving while the time
// scale is 0). A tween whose target node or component is destroyed ends silently. Handles are weak: once a tween has
// completed or been killed its handle reads as inactive and every call on it does nothing.

#include <functional>
#include <memory>
#include <vector>

#include "host/core/engine.h"
#include "host/core/math.h"
#include "host/tween/easing.h"

namespace host::ui {
class Rect;
}

namespace host::tween {

enum class LoopType {
  Restart,  // every loop runs from start to end
  Yoyo,     // odd loops run backwards
};

/// What a tween moves, for "one tween per target and property" and for killing by target.
enum class Property { Value, Scale, Position, LocalPosition, Rotation, LocalRotation, AnchoredPosition, Sequence };

namespace detail {
struct TweenState;
}

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<detail::TweenState> s) : m_state(std::move(s)) {}

  /// True until the tween completes or is killed.
  bool active() const;
  explicit operator bool() const { return active(); }

  TweenHandle& setEase(Ease ease);
  /// `count` loops in all (1: play once; −1: endlessly).
  TweenHandle& setLoops(int count, LoopType type = LoopType::Restart);
  /// Runs on real (unscaled) time when true, on game time (the default) when false.
  TweenHandle& setRealTime(bool realTime);
  /// Seconds (in the tween's own time base) to wait before it starts moving.
  TweenHandle& setDelay(float seconds);
  /// Called once when the tween reaches its end (or is killed with completion).
  TweenHandle& onComplete(std::function<void()> fn);
  /// Called every frame the tween moves, after its value has been set.
  TweenHandle& onUpdate(std::function<void()> fn);
  /// Kills every other running tween of the same target and property (without completing them), so this one is
  /// the only one moving it.
  TweenHandle& exclusive();

  /// Ends the tween now. With `complete` it first jumps to its end value and runs its completion callback.
  void kill(bool complete = false);
  void pause();
  void play();

  /// Seconds of one loop.
  float duration() const;
  /// Seconds played so far, all loops together.
  float elapsed() const;

  const std::weak_ptr<detail::TweenState>& state() const { return m_state; }

 private:
  std::weak_ptr<detail::TweenState> m_state;
};

/// A tween made of other tweens placed on one timeline; itself a tween (loops, callbacks, kill).
class Sequence : public TweenHandle {
 public:
  Sequence() = default;
  explicit Sequence(std::weak_ptr<detail::TweenState> s) : TweenHandle(std::move(s)) {}
  /// Adds `tween` after everything added so far. The tween leaves the running set; the sequence drives it.
  Sequence& append(TweenHandle tween);
  /// Adds `tween` starting together with the one appended last.
  Sequence& join(TweenHandle tween);
  /// Adds `tween` at `seconds` from the sequence's start.
  Sequence& insert(float seconds, TweenHandle tween);
  Sequence& appendInterval(float seconds);
  /// Runs `fn` when the sequence passes this point (after everything added so far).
  Sequence& appendCallback(std::function<void()> fn);
};

/// The frame-loop system that advances every tween: engine.add<Tweens>(); the tween functions use the current
/// engine's.
class Tweens final : public System {
 public:
  explicit Tweens(Engine& engine);
  ~Tweens() override;
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  void onLateUpdate() override;

  /// Kills every running tween of `target`; returns how many.
  int killAll(const Object* target, bool complete = false);
  /// Running top-level tweens (sequences count once).
  size_t runningCount() const;
  /// True while a tween of `target` runs.
  bool moving(const Object* target) const;
  /// moving, counting only tweens that end (no endless loops).
  bool settling(const Object* target) const;

  TweenHandle add(std::shared_ptr<detail::TweenState> state);
  void killOthers(const detail::TweenState& keep);
  void adopt(detail::TweenState* child);

 private:
  Engine* m_engine;  // the engine that owns this system
  std::vector<std::shared_ptr<detail::TweenState>> m_running;
};

// ---- tweens of node and rectangle properties; the start value is taken when the tween starts ----
TweenHandle scaleTo(Node* node, Vec3 to, float seconds);
/// World position.
TweenHandle moveTo(Node* node, Vec3 to, float seconds);
TweenHandle localMoveTo(Node* node, Vec3 to, float seconds);
/// World rotation to Euler degrees, the shortest way round.
TweenHandle rotateTo(Node* node, Vec3 eulerDegrees, float seconds);
TweenHandle localRotateTo(Node* node, Vec3 eulerDegrees, float seconds);
TweenHandle anchoredPositionTo(ui::Rect* rect, Vec2 to, float seconds);
/// Only the x of the anchored position (y is left to others).
TweenHandle anchoredXTo(ui::Rect* rect, float to, float seconds);
/// A plain value from `from` to `to`, handed to `set` every frame. `target` (optional) ties its life to an object.
TweenHandle valueTo(float from, float to, float seconds, std::function<void(float)> set,
                    const Object* target = nullptr);
/// Any property given by getter and setter (Vec3 values), tied to `target`.
TweenHandle vectorTo(const Object* target, Property property, std::function<Vec3()> get, std::function<void(Vec3)> set,
                     Vec3 to, float seconds);
/// An empty sequence, running from this frame.
Sequence sequence();

/// Kills the running tweens of `target` (a node, a rect ...); returns how many.
int killTweens(const Object* target, bool complete = false);
/// True while a tween of `target` (a node, a rect ...) runs: a page popping in is not yet where it will be clicked.
bool isTweening(const Object* target);
/// True while a tween of `target` that will end runs: what waits "until nothing moves" ask, since an endless loop (a
/// pulsing badge, a turning wheel) never settles.
bool isSettling(const Object* target);

}  // namespace host::tween
