// The virtualised list on the built cell template: the test page's 100,000 rows dragged, flung and jumped end to end
// with never more cell nodes than its window, the window's size and layout rules, MoveTo, and the mended faults (a
// jump past the whole window, a template with no size along the axis).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "built_pages.h"
#include "game/ui/PageTestList.h"
#include "game/ui/PageTools.h"
#include "game/ui/ScrollView.h"
#include "host/core/node.h"
#include "host/ui/controls.h"
#include "host/ui/rect.h"
#include "host/ui/scroll_area.h"
#include "host/ui/text.h"
#include "tests/support/quiet_log.h"

namespace {

const char* kCell = "UI/Items/ItemTestItem";  // 560 × 96

// The text a cell shows (its ItemTestItem's text).
std::string cellText(host::Node* cell) {
  auto* item = cell->getComponent<ItemTestItem>();
  return item && item->text ? item->text->text() : "";
}

class ScrollViewTest : public ::testing::Test, public BuiltPages {
 protected:
  // A vertical (or horizontal) list under the page manager's canvas: a viewport of `view` units with the scroll
  // area's content inside, and a ScrollView over it that makes cells from the built test cell.
  ScrollView* makeList(host::Vec2 view, bool horizontal = false) {
    load(kCell);
    host::Node* area = mgr->node()->createChild("List");
    host::ui::rectOf(*area).setSize(view);
    host::Node* content = area->createChild("Content");
    host::ui::rectOf(*content);
    auto* scroll = area->addComponent<host::ui::ScrollArea>();
    scroll->content = host::Weak<host::ui::Rect>(&host::ui::rectOf(*content));
    scroll->horizontal = horizontal;
    scroll->vertical = !horizontal;
    auto* list = area->addComponent<ScrollView>();
    list->sourceItem = kCell;
    list->scrollRect = host::Weak<host::ui::ScrollArea>(scroll);
    list->renderCall = [](host::Node* cell, int index) {
      if (auto* item = cell->getComponent<ItemTestItem>()) item->text->setText(std::to_string(index));
    };
    return list;
  }

  static host::ui::Rect* content(ScrollView* list) { return list->scrollRect->content.get(); }
  // Every cell node under the content, shown or idle.
  static int cellNodes(ScrollView* list) { return static_cast<int>(content(list)->node()->childCount()); }

  // Every item whose row lies at least partly inside the viewport of a vertical list is shown by a cell at that
  // item's place, with that item's number.
  static void expectViewportFilled(ScrollView* list, int items) {
    const float step = list->cellRect.h + list->pading.y;
    const float top = content(list)->anchoredPosition().y;  // how far the content is scrolled up
    const float height = list->scrollRect->node()->getComponent<host::ui::Rect>()->size().y;
    const int first = std::max(0, static_cast<int>(std::floor((top - list->firstPading.y) / step)));
    const int last = std::min(items - 1, static_cast<int>(std::floor((top + height - list->firstPading.y) / step)));
    std::set<int> shown;
    for (const auto& cell : content(list)->node()->children()) {
      if (!cell->activeSelf()) continue;
      const float y = host::ui::rectOf(*cell).anchoredPosition().y;
      const int at = static_cast<int>(std::lround((-y - list->firstPading.y) / step));
      EXPECT_EQ(cellText(cell.get()), std::to_string(at)) << "the cell at row " << at << " shows another item";
      shown.insert(at);
    }
    for (int i = first; i <= last; ++i) EXPECT_TRUE(shown.count(i)) << "row " << i << " is in view but not shown";
  }
};

TEST_F(ScrollViewTest, TheListTestPageOpensAboveTheToolsDialogItIsOpenedFrom) {
  open(UIType::PageTools);
  auto* tools = static_cast<PageTools*>(mgr->GetPageByName(UIType::PageTools));
  ASSERT_TRUE(tools && tools->m_list_test);
  tools->m_list_test->onClick.invoke();
  for (int i = 0; i < 300 && mgr->HasInOpen(UIType::PageTestList); ++i) frames(1);
  auto* list = mgr->GetPageByName(UIType::PageTestList);
  ASSERT_TRUE(list && list->isOpen);
  EXPECT_GT(list->node()->siblingIndex(), tools->node()->siblingIndex()) << "drawn and hit above the dialog";
}

TEST_F(ScrollViewTest, TestPageDraggedFlungAndJumpedToItsEndNeverHoldsMoreCellsThanItsWindow) {
  open(UIType::PageTestList);
  auto* page = static_cast<PageTestList*>(mgr->GetPageByName(UIType::PageTestList));
  ScrollView* list = page->scrollView.get();
  ASSERT_NE(list, nullptr);
  frames(2);
  // The viewport is 900 high, a row 96 plus a gap of 12: ceil(900 / 108) = 9 rows in view, 11 in the window.
  EXPECT_EQ(list->viewMaxCount, 11);
  EXPECT_EQ(list->cellCount, PageTestList::kItemCount);
  EXPECT_EQ(cellNodes(list), 11);
  EXPECT_EQ(cellText(list->CellOf(0)), "0");
  expectViewportFilled(list, PageTestList::kItemCount);

  int most = 0;
  auto watch = [&](int n) {
    for (int i = 0; i < n; ++i) {
      frames(1);
      most = std::max(most, cellNodes(list));
    }
  };
  const host::Vec2 mid = host::ui::rectOf(*list->node()).screenBox().center();
  // Slow drags up the list, then flings (a quick stroke released while moving), each left to glide to a stop.
  for (int i = 0; i < 3; ++i) {
    drag(mid + host::Vec2(0, -300), mid + host::Vec2(0, 300), 20, 2);
    watch(5);
    expectViewportFilled(list, PageTestList::kItemCount);
  }
  for (int i = 0; i < 4; ++i) {
    drag(mid + host::Vec2(0, -350), mid + host::Vec2(0, 350), 3);
    watch(240);
    expectViewportFilled(list, PageTestList::kItemCount);
  }
  EXPECT_GT(content(list)->anchoredPosition().y, 3000) << "the flings did not carry the list far";

  // A jump of the content far past the window (as a scroll bar would set it): the rows there show at once.
  content(list)->setAnchoredPosition({0, 108.0f * 99980});
  watch(1);
  expectViewportFilled(list, PageTestList::kItemCount);
  // The last stretch by flinging: the list stops at its end with the last row in view.
  for (int i = 0; i < 3; ++i) {
    drag(mid + host::Vec2(0, -350), mid + host::Vec2(0, 350), 3);
    watch(240);
  }
  expectViewportFilled(list, PageTestList::kItemCount);
  host::Node* last = list->CellOf(PageTestList::kItemCount - 1);
  ASSERT_NE(last, nullptr) << "the last row is not shown";
  EXPECT_EQ(cellText(last), "99999");
  EXPECT_EQ(list->rightIndex, PageTestList::kItemCount);
  const host::ui::Box view = host::ui::rectOf(*list->node()).screenBox();
  const host::ui::Box row = host::ui::rectOf(*last).screenBox();
  EXPECT_GE(row.y, view.y - 1) << "the last row lies below the viewport";
  EXPECT_LE(most, list->viewMaxCount);
  EXPECT_EQ(cellNodes(list), list->viewMaxCount);
}

TEST_F(ScrollViewTest, WindowIsTheLinesInViewPlusTwoAndGridsFillRowByRow) {
  struct Case {
    int lines;
    float gap;
    float view;
    int count;
    int window;
    int nodes;
  };
  // Rows of 96 + gap: 550 / 100 -> 6 rows + 2; three to a row -> 3 × 8; fewer items than the window: one node each.
  for (const Case& c : {Case{1, 4, 550, 1000, 8, 8}, Case{3, 4, 550, 1000, 24, 24}, Case{1, 4, 550, 5, 8, 5},
                        Case{1, 12, 900, 100000, 11, 11}}) {
    ScrollView* list = makeList({560, c.view});
    list->cellLine = c.lines;
    list->pading = {0, c.gap};
    list->SetData(c.count);
    EXPECT_EQ(list->viewMaxCount, c.window) << c.lines << " per row, view " << c.view;
    EXPECT_EQ(cellNodes(list), c.nodes) << c.lines << " per row, view " << c.view;
    list->node()->destroy();
    frames(1);
  }
  ScrollView* grid = makeList({560, 550});
  grid->cellLine = 3;
  grid->firstPading = {10, 20};
  grid->pading = {5, 4};
  grid->SetData(30);
  // Data index 4: row 1, column 1.
  const host::Vec2 at = host::ui::rectOf(*grid->CellOf(4)).anchoredPosition();
  EXPECT_FLOAT_EQ(at.x, 10 + (560 + 5) * 1);
  EXPECT_FLOAT_EQ(at.y, -(20 + (96 + 4) * 1));
  EXPECT_EQ(cellText(grid->CellOf(4)), "4");
}

TEST_F(ScrollViewTest, AShortListNeverRecyclesAndMoveToOnItDoesNotScroll) {
  ScrollView* list = makeList({560, 550});
  list->pading = {0, 4};
  list->SetData(5);
  frames(1);
  const host::Vec2 mid = host::ui::rectOf(*list->node()).screenBox().center();
  drag(mid + host::Vec2(0, -100), mid + host::Vec2(0, 200), 10);
  frames(60);
  EXPECT_EQ(cellNodes(list), 5);
  const host::Vec2 before = content(list)->anchoredPosition();
  list->MoveTo(3);
  EXPECT_EQ(content(list)->anchoredPosition(), before);
  EXPECT_EQ(list->leftIndex, 1);
  EXPECT_EQ(list->rightIndex, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cellText(list->CellOf(i)), std::to_string(i));
}

TEST_F(ScrollViewTest, MoveToPlacesTheItemAtTheStartAndBeyondTheEndShowsTheLastWindow) {
  ScrollView* list = makeList({560, 550});
  list->pading = {0, 4};
  list->firstPading = {0, 10};
  list->SetData(1000);
  list->MoveTo(500);
  // The window from item 500; then the recycling step moves its last cell, more than a row below the viewport,
  // to the front: items 499 to 506.
  EXPECT_EQ(list->leftIndex, 500);
  EXPECT_EQ(list->rightIndex, 507);
  EXPECT_FLOAT_EQ(content(list)->anchoredPosition().y, 100.0f * 500);  // item 500's top at 10 below the top
  expectViewportFilled(list, 1000);

  list->MoveTo(5000);
  EXPECT_EQ(list->leftIndex, 1000 - 8 + 1);
  EXPECT_EQ(list->rightIndex, 1000);
  EXPECT_EQ(cellText(list->CellOf(999)), "999");
  EXPECT_EQ(cellNodes(list), 8);

  list->MoveTo(-3);  // clamped to the first item
  EXPECT_EQ(list->leftIndex, 1);
  EXPECT_FLOAT_EQ(content(list)->anchoredPosition().y, 0);  // item 0 sits at firstPading already
}

TEST_F(ScrollViewTest, AJumpFartherThanTheWholeWindowShowsTheCellsThere) {
  // Vertical and horizontal: the content set far along in one frame, then left alone.
  for (bool horizontal : {false, true}) {
    ScrollView* list = horizontal ? makeList({1200, 200}, true) : makeList({560, 550});
    list->pading = {4, 4};
    list->SetData(1000);
    frames(1);
    const float far = 100.0f * 600 + 30;
    content(list)->setAnchoredPosition(horizontal ? host::Vec2(-(564.0f * 600 + 30), 0) : host::Vec2(0, far));
    frames(3);
    const int first = horizontal ? 600 : 600;
    ASSERT_NE(list->CellOf(first), nullptr) << (horizontal ? "horizontal" : "vertical") << ": nothing shown there";
    EXPECT_EQ(cellText(list->CellOf(first)), std::to_string(first));
    EXPECT_EQ(list->leftIndex, first + 1);
    EXPECT_LE(cellNodes(list), list->viewMaxCount);
    if (!horizontal) expectViewportFilled(list, 1000);
    list->node()->destroy();
    frames(1);
  }
}

TEST_F(ScrollViewTest, ACellWithNoSizeAlongTheAxisIsLoggedAndShowsNothing) {
  inkway_test::QuietLog log;
  ScrollView* list = makeList({560, 550});
  list->pading = {0, -96};  // the 96-high cell plus the gap: 0
  list->SetData(100);
  frames(3);
  EXPECT_EQ(list->viewMaxCount, 0);
  EXPECT_EQ(cellNodes(list), 0);
  EXPECT_TRUE(log.contains("plus the gap is 0"));
  content(list)->setAnchoredPosition({0, 500});
  frames(3);
  list->MoveTo(50);
  EXPECT_EQ(cellNodes(list), 0);
}

TEST_F(ScrollViewTest, MoveToTheMiddleOfAGridRowShowsTheWholeRow) {
  ScrollView* grid = makeList({560, 550});
  grid->cellLine = 3;
  grid->pading = {4, 4};
  grid->SetData(100);
  grid->MoveTo(4);  // the window starts at item 4; the recycling step brings the row's first cell in front of it
  ASSERT_NE(grid->CellOf(3), nullptr);
  EXPECT_EQ(cellText(grid->CellOf(3)), "3");
  EXPECT_FLOAT_EQ(content(grid)->anchoredPosition().y, 100);
  EXPECT_EQ(cellNodes(grid), grid->viewMaxCount);
}

}  // namespace
