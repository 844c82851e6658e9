#pragma once
// Input: the primary pointer (mouse or touch), touches, named axes, keys and typed text, refreshed once a frame in
// frame step 1 by the InputSystem.
//
//   using namespace host::input;
//   if (pointerWentDown()) start(pointerPosition());   // pixels, origin bottom left
//   float throttle = axis("Vertical");                 // W/S, Up/Down, gamepad stick: -1..1
//   text += typedText();                               // UTF-8 typed this frame
//
// Per frame at most one press or release of the primary pointer is delivered: a press and a release that arrive in
// the same frame (a quick click) are seen in two consecutive frames, so code that checks "went down" and then
// "went up" never misses either. Moves between them are kept in order.
//
// Sources: SDL events when a window is open; the scripted source (script.h) for tests and autoplay, which replaces
// the mouse and touch while it runs (keys, gamepads and window closing still come from SDL). Headless runs have
// only the script and the calls below.

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/engine.h"
#include "host/core/math.h"

namespace host::input {

class ScriptRunner;

/// Keys that the game and the UI read by name.
enum class Key { Backspace, Delete, Return, Escape, Tab, Left, Right, Up, Down, Home, End, W, A, S, D, Space, Count };

/// The key named `name` ("Backspace", "Return", "Left", "W", ...), or Key::Count.
Key keyFromName(std::string_view name);

struct Touch {
  int64_t id = 0;
  Vec2 position{0};  // pixels, origin bottom left
};

class InputSystem : public System {
 public:
  /// With `useSdl`, SDL events are read each frame (SDL's video must already be up: open the window first).
  explicit InputSystem(bool useSdl = false);
  ~InputSystem() override;

  void onInput() override;

  // ---- pointer, touches ----
  bool pointerWentDown() const { return m_wentDown; }
  bool pointerWentUp() const { return m_wentUp; }
  bool pointerHeld() const { return m_held; }
  Vec2 pointerPosition() const { return m_position; }
  /// Current touches in the order they went down. A held mouse button or scripted press counts as a touch, so
  /// touch code also runs with a mouse and in scripts.
  const std::vector<Touch>& touches() const { return m_touches; }

  // ---- axes, keys, text ----
  /// -1..1. "Vertical": W/Up +1, S/Down -1, gamepad left stick or d-pad; "Horizontal": D/Right +1, A/Left -1.
  /// Unknown names read 0. A value set by setAxisOverride wins while it is set.
  float axis(std::string_view name) const;
  bool keyPressed(Key k) const { return k < Key::Count && m_keyPressed[size_t(k)]; }
  bool keyHeld(Key k) const { return k < Key::Count && m_keyHeld[size_t(k)]; }
  const std::string& typedText() const { return m_text; }
  /// Shows an on-screen keyboard where there is one and asks SDL for text events (input fields call these).
  void startTextInput();
  void stopTextInput();

  // ---- feeding input (the scripted source, tests) ----
  /// Queue pointer events, delivered from the next onInput on (one press or release a frame).
  void pressPointer(Vec2 position);
  void movePointer(Vec2 position);
  void releasePointer();
  /// Text delivered as typed in the next onInput.
  void typeText(std::string_view utf8);
  /// A key press delivered in the next onInput (pressed that frame, not held).
  void pressKey(Key k);
  /// Forces an axis to `value` until clearAxisOverride.
  void setAxisOverride(std::string name, float value);
  void clearAxisOverride(const std::string& name);

  /// Runs a script from the next frame on; the script replaces the mouse and touch as pointer source.
  void setScript(std::unique_ptr<ScriptRunner> script);
  ScriptRunner* script() const { return m_script.get(); }

 private:
  enum class EventKind { Down, Move, Up };
  struct PointerEvent {
    EventKind kind;
    Vec2 position;
  };
  void pollSdl();
  // Touches from the platform; the first finger down drives the pointer until it lifts.
  enum class FingerPhase { Down, Move, Up };
  void fingerEvent(FingerPhase phase, int64_t id, Vec2 position);
  void controllerRemoved(int32_t instance);
  void applyPointerEvents();
  void refreshTouches();

  bool m_useSdl;
  std::unique_ptr<ScriptRunner> m_script;
  std::deque<PointerEvent> m_pending;
  std::string m_pendingText;
  std::vector<Key> m_pendingKeys;
  bool m_wentDown = false, m_wentUp = false, m_held = false;
  Vec2 m_position{0};
  std::vector<Touch> m_touches;
  std::vector<Touch> m_fingers;  // SDL touch fingers, in the order they went down
  int64_t m_primaryFinger = -1;
  std::array<bool, size_t(Key::Count)> m_keyPressed{};
  std::array<bool, size_t(Key::Count)> m_keyHeld{};
  std::string m_text;
  std::vector<std::pair<std::string, float>> m_overrides;
  Vec2 m_stick{0};  // gamepad left stick, y up
  Vec2 m_dpad{0};
  std::vector<void*> m_controllers;  // open SDL game controllers
};

/// The input system of the current engine, or nullptr.
InputSystem* inputSystem();

// ---- read access for game and UI code: the current engine's InputSystem state, or neutral values without one ----
bool pointerWentDown();
bool pointerWentUp();
bool pointerHeld();
/// Pixels, origin bottom left.
Vec2 pointerPosition();
int touchCount();
/// Touch `index` (0 is the first touch); (0, 0) when there is no such touch.
Vec2 touchPosition(int index = 0);
float axis(std::string_view name);
bool keyPressed(Key k);
bool keyHeld(Key k);
std::string typedText();

}  // namespace host::input
