#pragma once
// A headless engine with the UI system, a 750 × 1334 canvas and a pointer the test moves.

#include <gtest/gtest.h>

#include "host/core/engine.h"
#include "host/ui/canvas.h"
#include "host/ui/controls.h"
#include "host/ui/graphic.h"
#include "host/ui/ui_system.h"

namespace uitest {

using host::Vec2;

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    host::ui::setScreenSize(host::ui::kReferenceResolution);
    ui.setInputSource([this] {
      host::ui::PointerInput in = next;
      next.wentDown = next.wentUp = false;
      next.typedText.clear();
      next.backspaces = 0;
      next.submit = false;
      return in;
    });
    canvasNode->addComponent<host::ui::Canvas>();
  }

  /// A node with an image, placed by its centre in canvas units.
  host::Node* panel(const char* name, host::Node* parent, Vec2 centre, Vec2 size) {
    host::Node* n = engine.createNode(name, parent ? parent : canvasNode);
    n->addComponent<host::ui::Image>();
    host::ui::rectOf(*n).place({0, 0}, centre, size);
    return n;
  }
  template <class C>
  C* control(const char* name, host::Node* parent, Vec2 centre, Vec2 size) {
    return panel(name, parent, centre, size)->addComponent<C>();
  }

  void frame() { engine.runFrame(); }
  void press(Vec2 p) {
    next.wentDown = true;
    next.held = true;
    next.position = p;
    frame();
  }
  void moveTo(Vec2 p) {
    next.position = p;
    frame();
  }
  void release(Vec2 p) {
    next.wentUp = true;
    next.held = false;
    next.position = p;
    frame();
  }
  void tap(Vec2 p) {
    press(p);
    release(p);
  }

  host::Engine engine;
  host::ui::UiSystem& ui = engine.add<host::ui::UiSystem>();
  host::ui::PointerInput next;
  host::Node* canvasNode = engine.createNode("Canvas");
};

}  // namespace uitest
