#pragma once
// Controls: selectables that take the pointer. Button (click), Toggle (on / off), InputField (typed text).
//
// A selectable tints its target graphic (the Graphic on its node unless set): normal, pressed while the pointer
// holds it, disabled while not interactable. A non-interactable control still hits (it blocks the pointer) but
// neither clicks nor selects.

#include <string>

#include "host/core/component.h"
#include "host/ui/events.h"
#include "host/ui/graphic.h"

namespace host::ui {

class Text;

class Selectable : public Component, public PointerListener {
 public:
  bool interactable() const { return m_interactable; }
  void setInteractable(bool on);
  /// The graphic tinted by state (defaults to the Graphic on this node).
  Graphic* targetGraphic() const { return m_target.get(); }
  void setTargetGraphic(Graphic* g) {
    m_target = g;
    refreshTint();
  }
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  bool pressed() const { return m_pressed; }
  /// Whether the event system's selection is this control's node.
  bool isSelected() const;

  unsigned pointerEvents() const override { return kPointerDown | kPointerUp; }
  void onPointerDown(PointerEvent& e) override;
  void onPointerUp(PointerEvent& e) override;
  void onCreated() override;
  void onDisable() override;

 protected:
  void refreshTint();

 private:
  bool m_interactable = true;
  bool m_pressed = false;
  Weak<Graphic> m_target;
};

class Button : public Selectable {
 public:
  /// Runs on a click (press and release over the button) while interactable.
  Listeners<> onClick;
  unsigned pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
  void onPointerClick(PointerEvent& e) override;
};

class Toggle : public Selectable {
 public:
  bool isOn() const { return m_on; }
  /// Sets the state; `notify` runs onValueChanged when it changes.
  void setIsOn(bool on, bool notify = true);
  /// The node shown while on (a check mark, a knob's "on" face).
  Weak<Node> graphic;
  Listeners<bool> onValueChanged;
  unsigned pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
  void onPointerClick(PointerEvent& e) override;
  void start() override;

 private:
  void refreshGraphic();
  bool m_on = true;
};

/// One line of typed text. A press selects it; while selected it takes the frame's typed text (the platform's text
/// input, Chinese IME included), backspace and Enter (which ends the edit). The caret blinks after the last
/// character.
class InputField : public Selectable {
 public:
  const std::string& text() const { return m_text; }
  /// Sets the text (cut to the character limit) and shows it.
  void setText(std::string text);
  /// Most characters (code points) the field takes; 0 for no limit.
  int characterLimit = 0;
  /// The text component that shows the text, and the one shown while the field is empty.
  Weak<Text> textComponent;
  Weak<Text> placeholder;
  Color caretColor{0.2f, 0.2f, 0.2f, 1};
  /// Runs whenever typing changes the text.
  Listeners<const std::string&> onValueChanged;
  /// Runs when editing ends (Enter, or the selection moves away).
  Listeners<const std::string&> onEndEdit;

  bool focused() const { return m_focused; }
  void update() override;
  void lateUpdate() override;
  void start() override;

 private:
  void refresh();
  std::string m_text;
  bool m_focused = false;
  float m_blink = 0;
  Weak<Node> m_caret;
};

}  // namespace host::ui
