#pragma once
// Small components that page templates put on their nodes; their settings come from the template.
//
//   ButtonScale   a button shrinks to `toScale` in 0.2 s while pressed and grows back in 0.1 s when released
//   TweenScale    scales its node from `initScale` to `toScale` over `duration` (on start with `autoPlay`)
//   ButtonAudio   a click on the node's button plays `clip` (a clip name), or the shared "click" sound
//   TopOffect     on a device with a notch (PlatHelper's isLiuHai), moves the node down (or right, with `isHor`) by
//   `offect` UI units HideByPlat    shows the node only on the build platforms whose flag is set (editer = Win, ios,
//   android, douYin) FPSDisplay    the smoothed frame time and rate across the top of the screen, coloured by the rate
//
// In a template:
//   {"type": "ButtonScale"}                                   beside the button's Button
//   {"type": "TweenScale", "autoPlay": true, "duration": 0.4, "ease": "OutBack"}
//   {"type": "HideByPlat", "editer": true, "android": false}
//
// Moving the pivot to the centre (`isSetPoint`) keeps the rectangle where the template put it: an off-centre button
// scales about its middle without moving.

#include <functional>
#include <string>

#include "host/core/component.h"
#include "host/core/math.h"
#include "host/tween/easing.h"
#include "host/tween/tween.h"
#include "host/ui/events.h"
#include "host/core/context.h"

namespace host::ui {
class Rect;
class Text;
}  // namespace host::ui

/// What the two tween widgets share.
class TweenBase : public host::Component {
 public:
  /// Seconds of the tween.
  float duration = 1;
  /// Run on real time, so the tween goes on while the game's time scale is 0.
  bool isUpdate = true;
  host::tween::Ease ease = host::tween::kDefaultEase;
  /// Play when the widget starts.
  bool autoPlay = false;
  /// Put the node's pivot at its centre first (the rectangle stays in place).
  bool isSetPoint = true;

 protected:
  /// Moves the pivot of the node's rectangle to (0.5, 0.5), keeping the rectangle where it is.
  void centrePivot();
};

class ButtonScale : public TweenBase, public host::ui::PointerListener {
 public:
  /// The pressed scale.
  host::Vec3 toScale{0.8f, 0.8f, 0.8f};
  /// The node's scale when the widget started.
  host::Vec3 initScale{1};
  host::Weak<host::ui::Rect> rect;
  host::tween::TweenHandle scaleTween;
  bool isDown = false;

  void start() override;
  unsigned pointerEvents() const override { return host::ui::kPointerDown | host::ui::kPointerUp; }
  void onPointerDown(host::ui::PointerEvent&) override { MouseDown(); }
  void onPointerUp(host::ui::PointerEvent&) override { MouseUp(); }

  /// Pressed: shrinks from initScale to toScale in 0.2 s (once; a second press before a release does nothing).
  void MouseDown();
  /// Released: grows back to initScale in 0.1 s (nothing without a press).
  void MouseUp();
};

class TweenScale : public TweenBase {
 public:
  host::Vec3 initScale{0};
  host::Vec3 toScale{1};

  void start() override;
  /// Sets the scale to initScale and tweens it to toScale over duration with ease, always on real time.
  void Play();
};

class ButtonAudio : public host::Component {
 public:
  /// The clip to play (a name under "Sound/"); empty plays the shared click sound.
  std::string clip;

  void start() override;
};

class TopOffect : public host::Component {
 public:
  /// How far to move, UI units.
  float offect = 60;
  /// Move right instead of down.
  bool isHor = false;
  void start() override;
};

class HideByPlat : public host::Component {
 public:
  bool editer = true;
  bool ios = false;
  bool android = false;
  bool douYin = false;

  void start() override;
};

class FPSDisplay : public host::Component {
 public:
  /// Smoothed real time per frame, seconds; 0 until the first frame has been measured.
  float deltaTime = 0;
  host::Weak<host::ui::Rect> rect;
  host::Weak<host::ui::Text> style;

  static constexpr host::Color kGreen{0, 1, 0, 1};
  static constexpr host::Color kYellow{0.949f, 1, 0, 1};
  static constexpr host::Color kOrange{1, 0.647f, 0, 1};
  static constexpr host::Color kRed{1, 0, 0, 1};

  /// Keeps the node across scene loads; a copy that comes with a reloaded scene while one is kept goes away.
  void onCreated() override;
  /// Lays the label over the top of the screen: 2 % of its height tall, its font 6 % of it.
  void start() override;
  /// Smooths in this frame's real time and writes the label.
  void update() override;
  void onDestroyed() override;

  /// Folds one frame's real time into deltaTime: the first measured frame sets it, later ones move it a tenth of
  /// the way.
  void Measure(float unscaledDeltaTime);
  /// "25.0 ms (40 fps)", or "" before the first measured frame.
  std::string Label() const;
  /// Green from 60 fps, yellow from 50, orange from 30, red below, by the rate the label shows.
  host::Color LabelColor() const;

 private:
  static inline host::PerEngine<host::Weak<FPSDisplay>> sKept;
};
