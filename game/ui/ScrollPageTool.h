#pragma once
// A horizontal pager over a host scroll area: one node per page side by side in the content (a horizontal layout
// places them), a drag or an arrow moves one page with a 0.2 s tween, and `renderCell` fills the page being shown.
//
//   pager->renderCell = [](host::Node* page, int index) { ... fill page `index` ... };
//   pager->SetCount(3);     // builds three pages and shows page 0
//   pager->ToLeft();        // the next page (the content moves left); ToRight: the previous one
//   pager->ScrollTo(2);     // page 2 at once
//
// The pager sits on the scroll area's node and takes the same drags: while the finger is down the scroll area moves
// the content; when it lifts, the pager goes one page in the direction the finger moved. A page tween stops the
// scroll area's own glide and spring, so the two never move the content against each other, and a new drag stops
// the tween, so the finger holds the page. Page indexes outside the pages are clamped; with no pages every move is
// ignored.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/core/component.h"
#include "host/core/math.h"
#include "host/core/object.h"
#include "host/tween/tween.h"
#include "host/ui/events.h"

namespace host::ui {
class HorizontalLayout;
class Rect;
class ScrollArea;
}  // namespace host::ui

/// The component on each page node of a pager.
class ScrollPageItem : public host::Component {
 public:
  /// The page's rectangle (taken by Init).
  host::Weak<host::ui::Rect> rect;
  /// Once, right after the pager made the page: takes `rect`.
  virtual void Init();
};

class ScrollPageTool : public host::Component, public host::ui::PointerListener {
 public:
  /// Seconds a page move takes.
  static constexpr float kPageSeconds = 0.2f;

  /// Asset path of the page template (loaded: an include of the page's template).
  std::string item;
  /// The content's horizontal layout; its left padding and spacing place the pages.
  host::Weak<host::ui::HorizontalLayout> layoutGroup;
  /// The content node, holding the pages.
  host::Weak<host::ui::Rect> contant;
  /// Fills a page node for its index; skipped when empty.
  std::function<void(host::Node*, int)> renderCell;
  /// The page shown.
  int32_t curIndex = 0;
  /// The ScrollPageItem of every page, in order.
  std::vector<host::Weak<ScrollPageItem>> rectTransforms;
  /// Size of the page template, UI units.
  host::Vec2 itemSize{0};
  /// Pointer x (screen pixels) when the running drag began.
  float beginDragX = 0;
  /// The running page tween, if any.
  host::tween::TweenHandle moveTween;

  /// Builds `count` pages named "0", "1" ... (every earlier page is destroyed) and shows page 0.
  void SetCount(int count);
  /// Shows page `index` at once (clamped to the pages).
  void ScrollTo(int index);
  /// Moves to the next page; on the last page, stays and renders it again.
  void ToLeft();
  /// Moves to the previous page; on the first page, stays and renders it again.
  void ToRight();
  int GetCurIndex() const { return curIndex; }
  /// Renders the page shown again, if there is one.
  void Refersh();
  int PageCount() const { return static_cast<int>(rectTransforms.size()); }
  /// The content x that shows page `index`.
  float PageX(int index) const;

  unsigned pointerEvents() const override { return host::ui::kBeginDrag | host::ui::kEndDrag; }
  void onBeginDrag(host::ui::PointerEvent& e) override;
  void onEndDrag(host::ui::PointerEvent& e) override;

 private:
  /// Tweens the content to page `index` and stops the scroll area's own motion.
  void TweenToPage(int index);
  void Render(int index);
  void StopScrollMotion();
  host::ui::ScrollArea* Area() const;
};
