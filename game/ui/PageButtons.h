#pragma once
// Binding a page's buttons in PageInit: the click runs `fn` while the page lives.
//
//   OnClick(m_start, this, [this] { ClickToStart(); });

#include <functional>
#include <utility>

#include "host/core/component.h"
#include "host/core/object.h"
#include "host/ui/controls.h"

inline void OnClick(const host::Weak<host::ui::Button>& button, host::Component* owner, std::function<void()> fn) {
  host::ui::Button* b = button.get();
  if (!b) return;
  host::Weak<host::Component> life(owner);
  b->onClick.add([life, fn = std::move(fn)] {
    if (life) fn();
  });
}
