#pragma once
// Layout groups: components that place their node's active children. They run before events and before painting
// every frame (UiSystem::applyLayouts) and can be run at once with layoutNow().
//
// Both set each child's anchors to the group's top-left corner and place it by its pivot; children keep their own
// sizes in a linear layout and take cellSize in a grid.

#include "host/core/component.h"
#include "host/ui/kinds.h"
#include "host/ui/rect.h"
#include "host/ui/text_layout.h"

namespace host::ui {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component {
 public:
  static constexpr uint32_t kKindTag = kKindLayoutGroup;
  LayoutGroup() { addKindTags(kKindTag); }
  Padding padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  /// Places the children now.
  virtual void layoutNow() = 0;
};

/// Children in a row (horizontal) or a column, in sibling order.
class LinearLayout : public LayoutGroup {
 public:
  bool horizontalAxis = true;
  /// Also sizes the group along its axis to fit its children (scroll contents).
  bool fitContent = false;
  void layoutNow() override;
};

class HorizontalLayout : public LinearLayout {
 public:
  HorizontalLayout() { horizontalAxis = true; }
};

class VerticalLayout : public LinearLayout {
 public:
  VerticalLayout() { horizontalAxis = false; }
};

/// Children in cells, row by row from the top-left.
class GridLayout : public LayoutGroup {
 public:
  Vec2 cellSize{100, 100};
  Vec2 cellSpacing{0, 0};
  /// Cells per row; 0 fits as many as the width takes.
  int columns = 0;
  bool fitContent = false;
  void layoutNow() override;
};

}  // namespace host::ui
