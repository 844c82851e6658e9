#pragma once
// Pointer events and callback lists of UI components.
//
// A component that takes pointer events derives from PointerListener beside Component and says which events it
// takes. The event system finds, for each event, the first node from the control under the pointer up to its canvas
// with an active, enabled listener for that event, and calls every such listener on that node (see ui_system.h).

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "host/core/math.h"
#include "host/core/object.h"

namespace host {
class Node;
}

namespace host::ui {

/// A list of callbacks (a button's click, a toggle's change ...). Callbacks added or removed while the list runs
/// take effect from the next run.
template <class... Args>
class Listeners {
 public:
  /// Adds a callback; returns an id for remove().
  int add(std::function<void(Args...)> fn) {
    m_items.push_back({++m_next, std::make_shared<std::function<void(Args...)>>(std::move(fn))});
    return m_next;
  }
  void remove(int id) {
    std::erase_if(m_items, [id](const Item& i) { return i.id == id; });
  }
  void clear() { m_items.clear(); }
  size_t size() const { return m_items.size(); }
  void invoke(Args... args) const {
    const auto items = m_items;
    for (const Item& i : items)
      if (*i.fn) (*i.fn)(args...);
  }

 private:
  struct Item {
    int id;
    std::shared_ptr<std::function<void(Args...)>> fn;
  };
  std::vector<Item> m_items;
  int m_next = 0;
};

/// What a pointer event tells its listener. Positions are screen pixels, bottom-left origin.
struct PointerEvent {
  Vec2 position{0};
  Vec2 pressPosition{0};
  Vec2 delta{0};       // movement since the previous event of this press
  Weak<Node> hit;      // the UI node under the pointer (a raycast target), if any
  Weak<Node> pressed;  // the node that took the press
  bool dragging = false;
};

enum PointerEventKind : unsigned {
  kPointerDown = 1u << 0,
  kPointerUp = 1u << 1,
  kPointerClick = 1u << 2,
  kInitializeDrag = 1u << 3,  // a press that may become a drag (scroll areas stop their motion)
  kBeginDrag = 1u << 4,
  kDrag = 1u << 5,
  kEndDrag = 1u << 6,
  kAnyDrag = kBeginDrag | kDrag | kEndDrag,
};

class PointerListener {
 public:
  virtual ~PointerListener() = default;
  /// The PointerEventKind bits of the events this listener takes.
  virtual unsigned pointerEvents() const = 0;
  virtual void onPointerDown(PointerEvent&) {}
  virtual void onPointerUp(PointerEvent&) {}
  virtual void onPointerClick(PointerEvent&) {}
  virtual void onInitializeDrag(PointerEvent&) {}
  virtual void onBeginDrag(PointerEvent&) {}
  virtual void onDrag(PointerEvent&) {}
  virtual void onEndDrag(PointerEvent&) {}
};

}  // namespace host::ui
