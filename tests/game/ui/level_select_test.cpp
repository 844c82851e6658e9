// Level selection on the built page: pages of eight from the constants' MaxLeave, the state of every level from the
// player's progress, the page of the current level at once, the arrows and drags of the pager (its tween leaves no
// glide behind), the lock overlay taking the tap, and a saved level past a lowered MaxLeave.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "built_pages.h"
#include "game/ads/AdMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/ui/LevelItem.h"
#include "game/ui/PageSelectLevel.h"
#include "game/ui/ScrollPageTool.h"
#include "host/core/node.h"
#include "host/ui/controls.h"
#include "host/ui/rect.h"
#include "host/ui/scroll_area.h"
#include "host/ui/text.h"

namespace {

// Puts the constants' MaxLeave and the player's record back as they were.
class KeepsGameState {
 public:
  ~KeepsGameState() {
    ConstantDataMgr::MaxLeave = m_savedMaxLeave;
    PlayerDataMgr::Instance()->playerData = std::move(m_savedPlayer);
  }

 private:
  int m_savedMaxLeave = ConstantDataMgr::MaxLeave;
  std::unique_ptr<PlayerData> m_savedPlayer = std::move(PlayerDataMgr::Instance()->playerData);
};

class LevelSelect : public ::testing::Test, public KeepsGameState, public BuiltPages {
 protected:
  // Opens the page with `levels` levels for a player whose progress (highest level reached) is `progress` and whose
  // current level is `current`, and lets the window pop in.
  void openFor(int levels, int progress, int current) {
    ConstantDataMgr::MaxLeave = levels;
    auto player = std::make_unique<PlayerData>();
    player->allLevel = progress;
    player->curLvId = current;
    PlayerDataMgr::Instance()->playerData = std::move(player);
    open(UIType::PageSelectLevel);
    page = static_cast<PageSelectLevel*>(mgr->GetPageByName(UIType::PageSelectLevel));
    pager = page->scrollPageTool.get();
  }
  void popIn() { frames(40); }

  host::Node* pageNode(int i) const { return pager->rectTransforms[static_cast<size_t>(i)]->node(); }
  // The shown level items of pager page `i`, in order.
  std::vector<host::Node*> items(int i) const {
    std::vector<host::Node*> out;
    for (const auto& child : pageNode(i)->children())
      if (child->activeSelf()) out.push_back(child.get());
    return out;
  }
  // Each shown level of page `i` as its number and state: "*" highlighted, "v" video button, "#" locked.
  std::vector<std::string> states(int i) const {
    std::vector<std::string> out;
    for (host::Node* item : items(i)) {
      auto* level = item->getComponent<LevelItem>();
      std::string s = level->m_lv_count->text();
      if (level->m_cur_bg->activeSelf()) s += "*";
      if (level->m_video->activeSelf()) s += "v";
      if (level->m_lock_bg->activeSelf()) s += "#";
      out.push_back(s);
    }
    return out;
  }
  // Which dots are lit, as "o" (lit) and "." (dark).
  std::string dots() const {
    std::string out;
    for (const auto& dot : page->m_page_point->children())
      if (dot->activeSelf()) out += dot->child(0)->activeSelf() ? "o" : ".";
    return out;
  }
  float contentX() const { return pager->contant->anchoredPosition().x; }
  host::Vec2 centreOf(host::Node* n) const { return host::ui::rectOf(*n).screenBox().center(); }
  void tap(host::Node* n) { drag(centreOf(n), centreOf(n), 0); }

  PageSelectLevel* page = nullptr;
  ScrollPageTool* pager = nullptr;
};

class LevelSelectLimits : public ::testing::Test, public KeepsGameState {};

using States = std::vector<std::string>;

TEST_F(LevelSelect, TwentyLevelsMakeThreePagesOfEightEightAndFourEachLevelInItsState) {
  openFor(20, 8, 8);
  ASSERT_NE(pager, nullptr);
  EXPECT_EQ(page->lvCount, 20);
  EXPECT_EQ(pager->PageCount(), 3);
  EXPECT_EQ(dots(), "o..");
  EXPECT_EQ(states(0), (States{"1", "2", "3", "4", "5", "6", "7", "8*"}));
  popIn();
  page->m_rightArray->onClick.invoke();
  EXPECT_EQ(pager->GetCurIndex(), 1);
  EXPECT_EQ(dots(), ".o.");
  EXPECT_EQ(states(1), (States{"9v#", "10#", "11#", "12#", "13#", "14#", "15#", "16#"}));
  page->m_rightArray->onClick.invoke();
  EXPECT_EQ(states(2), (States{"17#", "18#", "19#", "20#"}));
  EXPECT_EQ(dots(), "..o");
}

TEST_F(LevelSelect, OpensOnTheCurrentLevelsPageAtOnce) {
  openFor(20, 9, 9);
  // No frame has run since the opening: the pager is already there.
  EXPECT_EQ(pager->GetCurIndex(), 1);
  EXPECT_FLOAT_EQ(contentX(), -600);
  EXPECT_EQ(dots(), ".o.");
  EXPECT_EQ(states(1), (States{"9*", "10v#", "11#", "12#", "13#", "14#", "15#", "16#"}));
  // Progress made since is shown by the next opening.
  mgr->CloseUI(UIType::PageSelectLevel);
  PlayerDataMgr::Instance()->playerData->allLevel = 10;
  PlayerDataMgr::Instance()->playerData->curLvId = 10;
  open(UIType::PageSelectLevel);
  EXPECT_EQ(states(1), (States{"9", "10*", "11v#", "12#", "13#", "14#", "15#", "16#"}));
}

TEST_F(LevelSelect, ArrowsAtEitherEndKeepThePageAndRenderItAgain) {
  openFor(20, 1, 1);
  popIn();
  std::vector<int> renders;
  auto render = pager->renderCell;
  pager->renderCell = [&](host::Node* n, int i) {
    renders.push_back(i);
    render(n, i);
  };
  tap(page->m_leftArray->node());  // the previous page, on the first
  frames(20);
  EXPECT_EQ(renders, (std::vector<int>{0}));
  EXPECT_EQ(pager->GetCurIndex(), 0);
  EXPECT_FLOAT_EQ(contentX(), 0);
  pager->ScrollTo(2);
  renders.clear();
  tap(page->m_rightArray->node());  // the next page, on the last
  frames(20);
  EXPECT_EQ(renders, (std::vector<int>{2}));
  EXPECT_FLOAT_EQ(contentX(), -1200);
  // And in between, an arrow goes one page in 0.2 s.
  tap(page->m_leftArray->node());
  frames(6);
  EXPECT_LT(contentX(), -600);
  EXPECT_GT(contentX(), -1200);
  frames(14);
  EXPECT_FLOAT_EQ(contentX(), -600);
  EXPECT_EQ(dots(), ".o.");
}

TEST_F(LevelSelect, DragsTurnOnePageAndThePageTweenLeavesTheScrollAreaStill) {
  openFor(20, 9, 9);
  popIn();
  const host::Vec2 mid = centreOf(page->m_scroll->node());
  // A quick stroke to the left, let go while moving: the next page, exactly, and nothing glides on afterwards.
  drag(mid + host::Vec2(150, 0), mid + host::Vec2(-150, 0), 3);
  EXPECT_EQ(pager->GetCurIndex(), 2);
  frames(20);
  EXPECT_FLOAT_EQ(contentX(), -1200);
  frames(60);
  EXPECT_FLOAT_EQ(contentX(), -1200);
  EXPECT_EQ(page->m_scroll->velocity(), host::Vec2(0));
  EXPECT_EQ(states(2), (States{"17#", "18#", "19#", "20#"}));
  EXPECT_EQ(dots(), "..o");
  // A slow drag to the right: back one page.
  drag(mid + host::Vec2(-100, 0), mid + host::Vec2(100, 0), 30, 10);
  frames(80);
  EXPECT_EQ(pager->GetCurIndex(), 1);
  EXPECT_FLOAT_EQ(contentX(), -600);
  // Past the first page's edge: stays on the first page, springs back to it and rests there.
  pager->ScrollTo(0);
  drag(mid + host::Vec2(-150, 0), mid + host::Vec2(150, 0), 3);
  frames(80);
  EXPECT_EQ(pager->GetCurIndex(), 0);
  EXPECT_FLOAT_EQ(contentX(), 0);
}

TEST_F(LevelSelect, TheLockTakesTheTapOfALockedLevelAndTheVideoButtonLiesAboveIt) {
  openFor(20, 9, 9);
  popIn();
  // Count the clicks each button of the page's items receives.
  std::map<std::string, int> clicks;
  for (host::Node* item : items(1)) {
    const std::string lv = item->getComponent<LevelItem>()->m_lv_count->text();
    item->getComponent<host::ui::Button>()->onClick.add([&clicks, lv] { ++clicks[lv]; });
    auto* level = item->getComponent<LevelItem>();
    level->m_cur_bg->getComponent<host::ui::Button>()->onClick.add([&clicks, lv] { ++clicks[lv + "*"]; });
    level->m_video->getComponent<host::ui::Button>()->onClick.add([&clicks, lv] { ++clicks[lv + "v"]; });
  }
  host::Node* nine = items(1)[0];
  host::Node* ten = items(1)[1];
  host::Node* eleven = items(1)[2];
  tap(eleven);                                         // locked
  tap(ten);                                            // next level, away from its video button: the lock
  tap(ten->getComponent<LevelItem>()->m_video.get());  // its video button
  tap(nine);                                           // the progress level: its highlight
  EXPECT_EQ(clicks, (std::map<std::string, int>{{"10v", 1}, {"9*", 1}}));
  // A played level's own button takes the tap.
  page->m_leftArray->onClick.invoke();
  frames(20);
  host::Node* three = items(0)[2];
  int played = 0;
  three->getComponent<host::ui::Button>()->onClick.add([&] { ++played; });
  tap(three);
  EXPECT_EQ(played, 1);
}

TEST_F(LevelSelect, AVideoThatIsNotWatchedLeavesThePageAsItWas) {
  openFor(20, 9, 3);  // level 3 played last: the selection opens on the first page
  popIn();
  AdMgr& ads = AdMgr::instance();
  const ADSate was = ads.aDSate;
  ads.aDSate = ADSate::Disable;  // every video refused
  page->m_rightArray->onClick.invoke();
  frames(20);
  tap(items(1)[1]->getComponent<LevelItem>()->m_video.get());
  frames(5);
  ads.aDSate = was;
  EXPECT_TRUE(page->isOpen);
  EXPECT_EQ(pager->GetCurIndex(), 1);
  EXPECT_FLOAT_EQ(contentX(), -600);
  EXPECT_EQ(dots(), ".o.");
  EXPECT_EQ(states(1), (States{"9*", "10v#", "11#", "12#", "13#", "14#", "15#", "16#"}));
  EXPECT_EQ(PlayerDataMgr::Instance()->playerData->allLevel, 9);
}

TEST_F(LevelSelectLimits, ASavedLevelPastALoweredMaxLeaveOpensTheLastPageAndNoLevelsShowNothing) {
  struct Case {
    int levels, current;
    int pages, page;
    std::string dots;
  };
  for (const Case& c :
       {Case{5, 9, 1, 0, "o"}, Case{12, 40, 2, 1, ".o"}, Case{20, 0, 3, 0, "o.."}, Case{0, 3, 0, 0, ""}}) {
    SCOPED_TRACE("MaxLeave " + std::to_string(c.levels) + ", current level " + std::to_string(c.current));
    BuiltPages fresh;
    ConstantDataMgr::MaxLeave = c.levels;
    PlayerDataMgr::Instance()->playerData = std::make_unique<PlayerData>();
    PlayerDataMgr::Instance()->playerData->curLvId = c.current;
    PlayerDataMgr::Instance()->playerData->allLevel = std::max(1, std::min(c.current, c.levels));
    fresh.open(UIType::PageSelectLevel);
    auto* p = static_cast<PageSelectLevel*>(fresh.mgr->GetPageByName(UIType::PageSelectLevel));
    ScrollPageTool* tool = p->scrollPageTool.get();
    EXPECT_EQ(tool->PageCount(), c.pages);
    EXPECT_EQ(tool->GetCurIndex(), c.page);
    EXPECT_FLOAT_EQ(tool->contant->anchoredPosition().x, -600.0f * c.page);
    std::string lit;
    for (const auto& dot : p->m_page_point->children())
      if (dot->activeSelf()) lit += dot->child(0)->activeSelf() ? "o" : ".";
    EXPECT_EQ(lit, c.dots);
    fresh.frames(40);
    p->m_rightArray->onClick.invoke();  // nothing to move to, or the next page
    p->m_leftArray->onClick.invoke();
    fresh.frames(20);
    const int afterRight = std::max(0, std::min(c.page + 1, c.pages - 1));
    EXPECT_EQ(tool->GetCurIndex(), std::max(0, afterRight - 1));
  }
}

}  // namespace
