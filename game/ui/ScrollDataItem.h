#pragma once
// The component on the root of a ScrollView cell template, and the test list's cell.
//
// The list instantiates the template under its content, calls Init once and hands the cell node to its render
// callback with a data index every time it shows that cell for an item. `index` numbers the cell nodes in the order
// the list made them; it is not a data index (a cell shows many items as it is recycled).

#include <cstdint>

#include "host/core/component.h"
#include "host/core/object.h"

namespace host::ui {
class Rect;
class Text;
}  // namespace host::ui

class ScrollDataItem : public host::Component {
 public:
  /// The cell's rectangle (taken by Init).
  host::Weak<host::ui::Rect> rect;
  /// Creation number of this cell node within its list, from 0.
  int32_t index = 0;

  /// Once, right after the list made the cell: takes `rect`.
  virtual void Init();
};

/// A cell of the test list: one text showing the item's data index.
class ItemTestItem : public ScrollDataItem {
 public:
  host::Weak<host::ui::Text> text;
};
