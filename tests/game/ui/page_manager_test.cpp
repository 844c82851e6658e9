// The page manager with pages placed under its node (no template loading): hook order, drawing order, the top bar,
// the cache, closing everything, and the failure messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/MainGuiMgr.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/ui/rect.h"

namespace {

std::vector<std::string> journal;

// A page that writes every hook it receives into the journal as "<page>.<hook>".
class RecordingPage : public PageBase {
 public:
  void PageInit() override { note("PageInit"); }
  void PagePreload(CallBack cb) override {
    note("PagePreload");
    PageBase::PagePreload(std::move(cb));
  }
  void AddListenner() override { note("AddListenner"); }
  void RemoveListenner() override { note("RemoveListenner"); }
  void PageOpen(const PageParams& params) override {
    PageBase::PageOpen(params);
    note("PageOpen");
    lastParams = params;
  }
  void DelayOpen(CallBack cb) override {
    note("DelayOpen");
    PageBase::DelayOpen(std::move(cb));
  }
  void PageOpenTweenOver(const PageParams& params) override {
    note("PageOpenTweenOver");
    PageBase::PageOpenTweenOver(params);
  }
  void DelayClose(CallBack cb) override {
    note("DelayClose");
    PageBase::DelayClose(std::move(cb));
  }
  void HightPageOpen(UIType type) override { note("HightPageOpen:" + ToString(type)); }
  void HightPageClose(UIType type) override { note("HightPageClose:" + ToString(type)); }
  void PageClose() override {
    note("PageClose");
    PageBase::PageClose();
  }
  void PageDes() override {
    note("PageDes");
    PageBase::PageDes();
  }

  PageParams lastParams;

 private:
  void note(const std::string& hook) { journal.push_back(node()->name() + "." + hook); }
};

class PageManager : public ::testing::Test {
 protected:
  PageManager() {
    journal.clear();
    host::Node* root = engine.createNode("PageRoot");
    host::ui::rectOf(*root).setSize({750, 1334});
    mgr = root->addComponent<MainGuiMgr>();
    mgr->Init();
    mask = root->createChild("maskPanel");
    mgr->maskPanel = host::Weak<host::Node>(mask);
  }

  // Places a page of `type` under the manager's node, as the boot scene does.
  RecordingPage* place(UIType type, PopType pop = PopType::Normal, bool showTop = false, bool part = false) {
    host::Node* n = mgr->node()->createChild(ToString(type));
    auto* page = n->addComponent<RecordingPage>();
    page->popType = pop;
    page->showTop = showTop;
    page->isPartPage = part;
    n->setActive(false);
    return page;
  }

  // Names of the open pages' nodes in drawing order (the manager's active children, bottom first).
  std::vector<std::string> drawn() const {
    std::vector<std::string> out;
    for (const auto& child : mgr->node()->children())
      if (child->activeSelf() && child.get() != mask) out.push_back(child->name());
    return out;
  }

  host::Engine engine;
  MainGuiMgr* mgr = nullptr;
  host::Node* mask = nullptr;
};

TEST_F(PageManager, OpensAPagePlacedUnderItsNodeAndRunsEveryHookInOrder) {
  RecordingPage* ready = place(UIType::PageReady);
  RecordingPage* setting = place(UIType::PageSetting);
  int opened = 0;
  mgr->OpenUI(UIType::PageReady, [&] { ++opened; });
  journal.clear();

  mgr->OpenUI(UIType::PageSetting, [&] { ++opened; }, {std::string("hello"), 7});
  EXPECT_EQ(journal, (std::vector<std::string>{"PageSetting.PageInit", "PageSetting.PagePreload",
                                                "PageReady.HightPageOpen:PageSetting", "PageSetting.AddListenner",
                                                "PageSetting.PageOpen", "PageSetting.DelayOpen",
                                                "PageSetting.PageOpenTweenOver"}));
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(ParamAt<std::string>(setting->lastParams, 0), "hello");
  EXPECT_EQ(ParamAt<int>(setting->lastParams, 1), 7);
  EXPECT_TRUE(mgr->PageIsOpen(UIType::PageSetting));
  EXPECT_EQ(mgr->GetEndActivePage(), setting);
  EXPECT_FALSE(mask->activeSelf());

  // Closing: DelayClose, then the page below hears of it, then PageClose unsubscribes.
  journal.clear();
  mgr->CloseUI(UIType::PageSetting);
  EXPECT_EQ(journal, (std::vector<std::string>{"PageSetting.DelayClose", "PageReady.HightPageClose:PageSetting",
                                                "PageSetting.PageClose", "PageSetting.RemoveListenner"}));
  EXPECT_FALSE(setting->node()->activeSelf());
  EXPECT_EQ(mgr->GetEndActivePage(), ready);

  // A later opening skips PageInit and PagePreload and subscribes again.
  journal.clear();
  mgr->OpenUI(UIType::PageSetting);
  EXPECT_EQ(journal.front(), "PageReady.HightPageOpen:PageSetting");
  EXPECT_EQ(setting->openTimes, 2);
  EXPECT_TRUE(setting->lastParams.empty());
}

TEST_F(PageManager, ReopeningAnOpenPageMovesItUpWithoutSubscribingTwice) {
  place(UIType::PageReady);
  RecordingPage* setting = place(UIType::PageSetting);
  mgr->OpenUI(UIType::PageSetting);
  mgr->OpenUI(UIType::PageReady);
  journal.clear();
  mgr->OpenUI(UIType::PageSetting, {}, {1});
  EXPECT_EQ(journal.front(), "PageReady.HightPageOpen:PageSetting");
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "PageSetting.AddListenner"), 0);
  EXPECT_EQ(setting->openTimes, 2);
  EXPECT_EQ(ParamAt<int>(setting->lastParams, 0), 1);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"PageReady", "PageSetting"}));
}

TEST_F(PageManager, PopPagesDrawAboveNormalPagesInOpeningOrder) {
  struct Case {
    std::vector<UIType> opens;
    std::vector<std::string> drawn;
  };
  place(UIType::PageReady);
  place(UIType::PageSetting);
  place(UIType::PageWanted, PopType::Pop);
  place(UIType::PagePause, PopType::Pop);
  const std::vector<Case> cases = {
      {{UIType::PageReady, UIType::PageWanted, UIType::PageSetting}, {"PageReady", "PageSetting", "PageWanted"}},
      // Reopening a Normal page brings it above the other Normal pages, still under the Pop page.
      {{UIType::PageReady}, {"PageSetting", "PageReady", "PageWanted"}},
      {{UIType::PagePause}, {"PageSetting", "PageReady", "PageWanted", "PagePause"}},
      {{UIType::PageWanted}, {"PageSetting", "PageReady", "PagePause", "PageWanted"}},
  };
  for (const Case& c : cases) {
    for (UIType t : c.opens) mgr->OpenUI(t);
    EXPECT_EQ(drawn(), c.drawn);
  }
}

TEST_F(PageManager, TopBarFollowsThePageOnTop) {
  place(UIType::PageTop, PopType::Normal, false, /*part=*/true);
  place(UIType::PageReady, PopType::Normal, /*showTop=*/true);
  place(UIType::PageSetting, PopType::Normal, /*showTop=*/false);
  RecordingPage* strength = place(UIType::PageStrength, PopType::Normal, /*showTop=*/false);
  strength->dealTop = false;

  struct Step {
    bool open;
    UIType type;
    bool topBarOpen;
  };
  const std::vector<Step> steps = {
      {true, UIType::PageReady, true},      // showTop opens the bar
      {true, UIType::PageSetting, false},   // a page without it closes the bar
      {true, UIType::PageStrength, false},  // dealTop false leaves the bar as it is (closed)
      {false, UIType::PageStrength, false}, // PageSetting on top again: still no bar
      {false, UIType::PageSetting, true},   // PageReady on top again: the bar comes back
      {true, UIType::PageStrength, true},   // dealTop false leaves it open
  };
  for (const Step& s : steps) {
    if (s.open)
      mgr->OpenUI(s.type);
    else
      mgr->CloseUI(s.type);
    EXPECT_EQ(mgr->PageIsOpen(UIType::PageTop), s.topBarOpen)
        << (s.open ? "open " : "close ") << ToString(s.type);
  }
  // The bar is a part page: it is never the top page.
  EXPECT_EQ(mgr->GetEndActivePage()->pageName, UIType::PageStrength);
}

TEST_F(PageManager, SixthDistinctPageEvictsTheMostOpenedClosedPage) {
  const std::vector<UIType> types = {UIType::PageReady, UIType::PageSetting, UIType::PageTools,
                                     UIType::PageSelectLevel, UIType::PageStrength};
  for (UIType t : types) place(t);
  place(UIType::PageTop, PopType::Normal, false, /*part=*/true);
  RecordingPage* tips = place(UIType::PageTips);
  mgr->OpenUI(UIType::PageTop);
  // PageTools is opened three times and PageSetting twice; all but PageReady are closed again.
  for (UIType t : types) mgr->OpenUI(t);
  for (int i = 0; i < 2; ++i) mgr->OpenUI(UIType::PageTools);
  mgr->OpenUI(UIType::PageSetting);
  for (UIType t : types)
    if (t != UIType::PageReady) mgr->CloseUI(t);
  ASSERT_EQ(mgr->allPages.size(), 6u);

  journal.clear();
  mgr->OpenUI(UIType::PageTips);  // seven created pages: two beyond the cache size
  EXPECT_EQ(mgr->allPages.size(), 5u);
  EXPECT_EQ(mgr->GetPageByName(UIType::PageTools), nullptr);
  EXPECT_EQ(mgr->GetPageByName(UIType::PageSetting), nullptr);
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageTools));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "PageTools.PageDes"), 1);
  // Open pages and the part page stay.
  EXPECT_NE(mgr->GetPageByName(UIType::PageReady), nullptr);
  EXPECT_NE(mgr->GetPageByName(UIType::PageTop), nullptr);
  EXPECT_EQ(mgr->GetPageByName(UIType::PageTips), tips);
  engine.runFrame();
  EXPECT_EQ(mgr->node()->find("PageTools"), nullptr);  // the node is gone at the end of the frame
}

TEST_F(PageManager, CacheMayStayAboveItsSizeWhenNothingCanBeEvicted) {
  mgr->maxPageCount = 2;
  for (UIType t : {UIType::PageReady, UIType::PageSetting, UIType::PageTools}) {
    place(t);
    mgr->OpenUI(t);
  }
  EXPECT_EQ(mgr->allPages.size(), 3u);
  mgr->maxPageCount = 0;  // no limit
  mgr->CloseAllPage();
  mgr->OpenUI(UIType::PageReady);
  EXPECT_EQ(mgr->allPages.size(), 3u);
}

TEST_F(PageManager, CloseAllPageClosesOldestFirstAndSparesTheKeepList) {
  place(UIType::PageTop, PopType::Normal, false, true);
  place(UIType::PageReady, PopType::Normal, /*showTop=*/true);
  // Pages that leave the bar alone, so it stays open under them.
  place(UIType::PageSetting)->dealTop = false;
  place(UIType::PageGame)->dealTop = false;
  for (UIType t : {UIType::PageReady, UIType::PageSetting, UIType::PageGame}) mgr->OpenUI(t);
  ASSERT_TRUE(mgr->PageIsOpen(UIType::PageTop));

  mgr->CloseAllPage({UIType::PageGame, UIType::PageTop});
  EXPECT_TRUE(mgr->PageIsOpen(UIType::PageGame));
  EXPECT_TRUE(mgr->PageIsOpen(UIType::PageTop));
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageReady));
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageSetting));

  journal.clear();
  mgr->OpenUI(UIType::PageReady);
  mgr->CloseAllPage();
  std::vector<std::string> closes;
  for (const auto& line : journal)
    if (line.ends_with(".PageClose")) closes.push_back(line);
  EXPECT_EQ(closes, (std::vector<std::string>{"PageGame.PageClose", "PageReady.PageClose", "PageTop.PageClose"}));
  EXPECT_TRUE(mgr->activePages.empty());
}

TEST_F(PageManager, OpeningCallbackThatClosesEveryPageLeavesTheNewPageOpen) {
  place(UIType::PageGameOver);
  place(UIType::PagePause);
  place(UIType::PageGame);
  mgr->OpenUI(UIType::PageGameOver);
  mgr->OpenUI(UIType::PagePause);
  bool ran = false;
  mgr->OpenUI(UIType::PageGame, [&] {
    ran = true;
    mgr->CloseUI(UIType::PagePause);
    mgr->CloseAllPage();
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(mgr->PageIsOpen(UIType::PageGame));
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PagePause));
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageGameOver));
  EXPECT_TRUE(mgr->inOpenPageArray.empty());
}

TEST_F(PageManager, OpeningFromAQueuedCallbackRunsInTheSamePass) {
  place(UIType::PageReady);
  std::vector<int> order;
  mgr->OpenUI(UIType::PageReady, [&] {
    order.push_back(1);
    mgr->OpenUI(UIType::PageReady, [&] { order.push_back(2); });  // still in transition: queued, run now
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(mgr->HasInOpen(UIType::PageReady));
}

TEST_F(PageManager, MaskIsUpExactlyWhileAPageIsInTransitionAndDrawnOnTop) {
  place(UIType::PageReady);
  mgr->AddInOpen(UIType::PageLoading, {});
  EXPECT_TRUE(mask->activeSelf());
  mgr->OpenUI(UIType::PageReady);
  EXPECT_TRUE(mask->activeSelf());
  EXPECT_EQ(mask->siblingIndex(), static_cast<int>(mgr->node()->childCount()) - 1);
  mgr->RemoveInOpen(UIType::PageLoading);
  EXPECT_FALSE(mask->activeSelf());
}

TEST_F(PageManager, FailuresAreLoggedAndChangeNothing) {
  host::LogCapture log;
  host::setLogToStderr(false);
  mgr->CloseUI(UIType::PageSetting);
  EXPECT_TRUE(log.contains("界面不存在!"));

  mgr->ChangeActivePage(true, nullptr);
  EXPECT_TRUE(log.contains("界面类型不存在!"));
  EXPECT_TRUE(mgr->activePages.empty());

  mgr->node()->createChild("PageTools");  // a page node without a page component
  mgr->OpenUI(UIType::PageTools);
  EXPECT_TRUE(log.contains("未添加界面脚本:PageTools"));
  EXPECT_TRUE(mgr->inOpenPageArray.empty());
  EXPECT_FALSE(mask->activeSelf());

  // Closing a closed page does nothing, not even a message.
  place(UIType::PageReady);
  mgr->OpenUI(UIType::PageReady);
  mgr->CloseUI(UIType::PageReady);
  log.clear();
  mgr->CloseUI(UIType::PageReady);
  EXPECT_TRUE(log.entries().empty());

  mgr->node()->destroy();
  engine.runFrame();
  EXPECT_EQ(MainGuiMgr::Ins(), nullptr);
  EXPECT_TRUE(log.contains("界面控制类不存在!"));
  host::setLogToStderr(true);
}

}  // namespace
