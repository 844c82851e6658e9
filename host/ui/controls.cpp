#include "host/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "host/core/engine.h"
#include "host/core/node.h"
#include "host/ui/canvas.h"
#include "host/ui/rich_text.h"
#include "host/ui/text.h"
#include "host/ui/ui_system.h"

namespace host::ui {

// ---- selectable ---------------------------------------------------------------------------------------------

void Selectable::setInteractable(bool on) {
  m_interactable = on;
  if (!on) m_pressed = false;
  refreshTint();
}

bool Selectable::isSelected() const {
  const UiSystem* ui = findSystem<UiSystem>();
  return ui && node() && ui->selected() == node();
}

void Selectable::refreshTint() {
  if (Graphic* g = m_target.get()) g->setTint(!m_interactable ? disabledColor : m_pressed ? pressedColor : normalColor);
}

void Selectable::onCreated() {
  rectOf(*node());
  if (!m_target) m_target = node()->getTagged<Graphic>();
  refreshTint();
}

void Selectable::onDisable() {
  m_pressed = false;
  refreshTint();
}

void Selectable::onPointerDown(PointerEvent&) {
  if (!m_interactable) return;
  m_pressed = true;
  refreshTint();
  if (UiSystem* ui = findSystem<UiSystem>()) ui->setSelected(node());
}

void Selectable::onPointerUp(PointerEvent&) {
  m_pressed = false;
  refreshTint();
}

// ---- button, toggle ---------------------------------------------------------------------------------------------

void Button::onPointerClick(PointerEvent&) {
  if (interactable() && activeAndEnabled()) onClick.invoke();
}

void Toggle::setIsOn(bool on, bool notify) {
  if (on == m_on) return;
  m_on = on;
  refreshGraphic();
  if (notify) onValueChanged.invoke(m_on);
}

void Toggle::onPointerClick(PointerEvent&) {
  if (interactable() && activeAndEnabled()) setIsOn(!m_on);
}

void Toggle::start() { refreshGraphic(); }

void Toggle::refreshGraphic() {
  if (Node* g = graphic.get()) g->setActive(m_on);
}

// ---- input field ------------------------------------------------------------------------------------------------

void InputField::setText(std::string text) {
  if (characterLimit > 0) {
    std::u32string cps = decodeUtf8(text);
    if (cps.size() > static_cast<size_t>(characterLimit)) {
      cps.resize(static_cast<size_t>(characterLimit));
      text = encodeUtf8(cps);
    }
  }
  m_text = std::move(text);
  refresh();
}

void InputField::start() {
  if (!textComponent) textComponent = node()->getComponentInChildren<Text>(true);
  if (Text* t = textComponent.get()) {
    t->setRichText(false);
    if (Node* caret = t->node()->createChild("Caret")) {
      auto* img = caret->addComponent<Image>();
      img->setColor(caretColor);
      img->setRaycastTarget(false);
      rectOf(*caret).place({0, 0.5f}, {0, 0}, {3, t->fontSize() * 1.15f}, {0, 0.5f});
      caret->setActive(false);
      m_caret = caret;
    }
  }
  refresh();
}

void InputField::refresh() {
  if (Text* t = textComponent.get()) t->setText(m_text);
  if (Text* p = placeholder.get()) p->node()->setActive(m_text.empty());
}

void InputField::update() {
  const bool now = isSelected() && interactable();
  if (m_focused && !now) {
    m_focused = false;
    onEndEdit.invoke(m_text);
  }
  if (!now) return;
  if (!m_focused) {
    m_focused = true;
    m_blink = 0;
  }
  const UiSystem* ui = findSystem<UiSystem>();
  const PointerInput& in = ui->input();
  std::u32string cps = decodeUtf8(m_text);
  const size_t before = cps.size();
  bool changed = false;
  for (int i = 0; i < in.backspaces && !cps.empty(); ++i) {
    cps.pop_back();
    changed = true;
  }
  for (char32_t c : decodeUtf8(in.typedText)) {
    if (c < 0x20 || c == 0x7F) continue;  // one-line field: no control characters
    if (characterLimit > 0 && cps.size() >= static_cast<size_t>(characterLimit)) break;
    cps.push_back(c);
    changed = true;
  }
  if (changed || cps.size() != before) {
    m_text = encodeUtf8(cps);
    m_blink = 0;
    refresh();
    onValueChanged.invoke(m_text);
  }
  if (in.submit) {
    m_focused = false;
    if (UiSystem* sys = findSystem<UiSystem>()) sys->setSelected(nullptr);
    onEndEdit.invoke(m_text);
  }
}

void InputField::lateUpdate() {
  Node* caret = m_caret.get();
  if (!caret) return;
  m_blink += time().unscaledDeltaTime;
  const bool visible = m_focused && std::fmod(m_blink, 1.0f) < 0.55f;
  caret->setActive(visible);
  if (!visible) return;
  Text* t = textComponent.get();
  const TextLayout& l = t->layout();
  const Rect* r = t->node()->getTagged<Rect>();
  // After the last character; at the aligned start when empty.
  float x = 0;
  if (!l.glyphs.empty()) {
    float right = 0;
    for (const PlacedGlyph& g : l.glyphs) right = std::max(right, g.box.x + g.box.w);
    float s = 1;
    for (Node* n = t->node(); n; n = n->parent())
      if (const Canvas* c = n->getTagged<Canvas>()) s = c->scale();
    x = right / s + 2;
  } else if (r) {
    const int col = static_cast<int>(t->alignment()) % 3;
    x = col == 0 ? 0 : col == 1 ? r->size().x / 2 : r->size().x;
  }
  rectOf(*caret).setAnchoredPosition({x, 0});
}

}  // namespace host::ui
