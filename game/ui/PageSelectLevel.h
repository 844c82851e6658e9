#pragma once
// Level selection: every level as a numbered item, eight to a page, on a horizontal pager with page dots and
// previous / next arrows. Levels up to the player's progress can be played at once (free: no stamina is spent),
// the progress level is highlighted, the next one plays after a rewarded video, later ones are locked.
//
// Opened from the home page. The pages and items are built once, when the page is created (from the constants'
// MaxLeave); every opening jumps to the current level's page and renders it, so progress made since shows.

#include <cstdint>

#include "game/ui/PageBase.h"
#include "host/core/object.h"

namespace host {
class Node;
}
namespace host::ui {
class Button;
class HorizontalLayout;
class Image;
class ScrollArea;
}  // namespace host::ui
class ScrollPageTool;
class UIGrid;

class PageSelectLevel : public PageBase {
 public:
  /// Levels per page.
  int32_t cellPageCount = 8;
  /// Number of levels: the constants' MaxLeave when the page was created.
  int32_t lvCount = 0;
  /// The pager on m_scroll's node.
  host::Weak<ScrollPageTool> scrollPageTool;
  /// The page dots and their layout, on m_page_point.
  host::Weak<UIGrid> pointGrid;
  host::Weak<host::ui::HorizontalLayout> pointLayout;

  /// The dimmed background: a tap closes the page.
  host::Weak<host::ui::Button> m_bg;
  /// Previous page, next page.
  host::Weak<host::ui::Button> m_leftArray;
  host::Weak<host::ui::Button> m_rightArray;
  /// The window body that pops in.
  host::Weak<host::ui::Image> m_win;
  /// The scroll area holding the pager.
  host::Weak<host::ui::ScrollArea> m_scroll;
  /// Holds the page dots.
  host::Weak<host::Node> m_page_point;

  /// Offers the action "Close" (closes the page) to the template's controls.
  PageSelectLevel();
  void PageInit() override;
  void PageOpen(const PageParams& params) override;

  /// Builds the pages and dots for lvCount = MaxLeave levels (none when it is 0 or less).
  void InitLv();
  /// Jumps, without animation, to the page of the current level (clamped to the pages there are).
  void ToCurPage();
  /// Fills pager page `index` with its levels, then lights the dot of the page shown.
  void RenderCell(host::Node* cell, int index);
  /// Shows the lit face (first child) of dot `index` exactly when it is the page shown.
  void RefershPointItemFun(host::Node* dot, int index);
  /// Starts level `lv` through the game flow (every page closes); spends no stamina.
  void EnterLv(int lv);
  /// A rewarded video for level `lv`; when it was watched, back to the current level's page and EnterLv(lv).
  /// Nothing happens when it was not.
  void EnterVideo(int lv);
  /// The page of level `lv` (from 1): ceil(lv / cellPageCount) - 1, clamped to the pages there are; -1 with none.
  int PageOfLevel(int lv) const;
  int PageCount() const;
};
