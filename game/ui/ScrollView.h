#pragma once
// A virtualised list or grid over a host scroll area: however many items it shows, it keeps only the cell nodes
// that fill the viewport plus two spare lines (`viewMaxCount`), moves cells from one end of that window to the other
// as the content scrolls, and asks `renderCall` to fill each cell for its data index.
//
//   view->renderCall = [](host::Node* cell, int index) { ... fill the cell for item `index` ... };
//   view->SetData(100000);     // the first window of cells, from item 0
//   view->MoveTo(5000);        // the window from item 5000, placed at the viewport's start
//
// Layout: a vertical list fills rows of `cellLine` cells from the top, a horizontal one columns of `cellColumn`
// cells from the left. A cell's top-left corner sits at firstPading + (cell size + pading) × (column, row), y down.
// The content is anchored at the viewport's top-left; it grows with the furthest cell shown so far and never
// shrinks. Cells are recycled only once the content has moved more than `minMoveDis` since the last recycling.
//
// Two faults of the straightforward window are mended here:
// - a movement longer than the whole window in one frame (a fast fling, a jump of the content's position) would
//   leave every cell out of view with no more motion to bring them back: the window is then rebuilt at the
//   content's current position;
// - a template whose size plus gap along the scroll axis is zero (or less) cannot be laid out: it is logged and the
//   list shows no cells instead of dividing by zero.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "game/ui/ScrollDataItem.h"
#include "host/core/component.h"
#include "host/core/math.h"
#include "host/core/object.h"
#include "host/ui/rect.h"

namespace host::content {
class Template;
}
namespace host::ui {
class ScrollArea;
}

class ScrollView : public host::Component {
 public:
  /// Asset path of the cell template (loaded: an include of the page's template); its root carries a
  /// ScrollDataItem (one is added when it does not).
  std::string sourceItem;
  /// The scroll area: its viewport, its content (where the cells live) and whether it scrolls horizontally
  /// (otherwise vertically).
  host::Weak<host::ui::ScrollArea> scrollRect;
  /// Offset of the first cell from the content's top-left corner, UI units (x right, y down).
  host::Vec2 firstPading{0};
  /// Gap between neighbouring cells, UI units (x between columns, y between rows).
  host::Vec2 pading{0};
  /// Cells per row of a vertical list.
  int32_t cellLine = 1;
  /// Cells per column of a horizontal list.
  int32_t cellColumn = 1;
  /// Fills a cell node for a data index (from 0); skipped when empty.
  std::function<void(host::Node*, int)> renderCall;

  /// The template cell's rectangle (its size is what counts), taken by Init.
  host::ui::Box cellRect;
  /// Content movement along the axis that triggers recycling: half a cell plus one gap.
  float minMoveDis = 0;
  /// Content movement along the axis since the last recycling.
  float curMoveDis = 0;
  /// The content's position along the axis at the last frame.
  float lastMoveVal = 0;
  /// The last frame's accumulated movement exceeded minMoveDis.
  bool isMove = false;
  /// Number of data items.
  int32_t cellCount = 0;
  /// Most cell nodes in use at once: cells per line × (lines that fit the viewport + 2).
  int32_t viewMaxCount = 0;
  /// 1-based data index of the first cell in use.
  int32_t leftIndex = 1;
  /// 1-based data index of the last cell in use (0 when none is).
  int32_t rightIndex = 0;
  /// Cells in use, in data-index order from leftIndex to rightIndex.
  std::deque<host::Weak<ScrollDataItem>> curUseItem;
  /// Idle cells, hidden under the content, reused first in first out.
  std::deque<host::Weak<ScrollDataItem>> notUseItem;
  /// The creation number the next cell node gets.
  int32_t cretaeIndex = 0;
  bool isInit = false;
  /// The item TestMoveTo moves to.
  int32_t moveToIndex = 0;

  /// Once (also when the widget starts): measures the template cell, anchors the content at the viewport's top-left
  /// with the viewport's size at (0, 0).
  void Init();
  /// Shows `count` items from the first, reusing the cells it has.
  void SetData(int count);
  /// Renders every cell in use again with its data index.
  void Refersh();
  /// Renders the cell of data index `index` again, if it is in use.
  void RefershItem(int index);
  /// Shows the window from data index `index` (clamped to the items) with that item at firstPading from the
  /// viewport's start; near the end, the last window. A list whose items all fit does not move.
  void MoveTo(int index);
  /// The recycling step for a content movement of `distance` along the axis (negative: left, or down).
  void OnMoveScroll(float distance);
  /// Animated moves are not offered: does nothing.
  void TweenTo(int index, float time);
  /// Test operations: ViewTest destroys the cells in use, initialises again and shows 10 items; TestMoveTo moves to
  /// moveToIndex.
  void ViewTest();
  void TestMoveTo();

  /// The cell showing data index `index`, or nullptr when it is not in use.
  host::Node* CellOf(int index) const;

  void start() override;
  void update() override;

 private:
  bool Horizontal() const;
  host::ui::Rect* Viewport() const;
  host::ui::Rect* Content() const;
  /// Cells per line across the scroll axis (at least 1).
  int Lines() const;
  /// Cell size plus gap along the scroll axis.
  float Step() const;
  /// The anchored position (top-left) of data index `i` (from 0).
  host::Vec2 CellPosition(int i) const;
  /// The content's position along the scroll axis.
  float AxisPosition() const;

  ScrollDataItem* GetCell();
  void Recycle(ScrollDataItem* cell);
  void RecycleAll();
  /// Appends the next item after the window (dropping the first cell once the window is full); false at the end.
  bool Append();
  /// Prepends the item before the window (dropping the last cell once the window is full); false at the start.
  bool Prepend();
  /// Places cell at data index i (from 0), grows the content to it and renders it.
  void Show(ScrollDataItem* cell, int i);
  void GrowContent();
  /// Fills the window with the items from `first` (from 0); near the end, the last viewMaxCount items.
  void ShowWindowFrom(int first);
  /// The window at the content's current position (after a jump longer than the window).
  void RebuildAtContentPosition();
  void RefershHideItem(float distance);

  std::shared_ptr<const host::content::Template> m_template;
};
