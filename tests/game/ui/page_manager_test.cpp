// The page manager on real page templates from the pack builder: hook order, openings while a template loads, the
// drawing order, the top bar, the cache, closing everything, and the failure messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

#include <filesystem>

#include "game/flow/PlayerDataMgr.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"
#include "page_packs.h"
#include "tests/support/quiet_log.h"

namespace {

using Journal = std::vector<std::string>;

class PageManager : public ::testing::Test, public PagePacks {
 protected:
  int instancesOf(const std::string& name) const {
    int n = 0;
    for (const auto& c : mgr->node()->children()) n += c->name() == name && !c->destroyRequested();
    return n;
  }
};

TEST_F(PageManager, OpensAPageFromItsTemplateAndRunsEveryHookInOrder) {
  open(UIType::PageGame);
  journal().clear();
  int opened = 0;
  mgr->OpenUI(UIType::PageSetting, [&] { ++opened; }, {std::string("hello"), 7});
  EXPECT_TRUE(mask->activeSelf());  // up while the template loads
  EXPECT_EQ(opened, 0);
  settle(UIType::PageSetting);
  EXPECT_EQ(journal(), (Journal{"PageSetting.PageInit", "PageSetting.PagePreload", "PageGame.HightPageOpen:PageSetting",
                                "PageSetting.AddListenner", "PageSetting.PageOpen", "PageSetting.DelayOpen",
                                "PageSetting.PageOpenTweenOver"}));
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(mask->activeSelf());
  RecordingPage* setting = page(UIType::PageSetting);
  EXPECT_EQ(setting->pageName, UIType::PageSetting);
  EXPECT_EQ(ParamAt<std::string>(setting->lastParams, 0), "hello");
  EXPECT_EQ(ParamAt<int>(setting->lastParams, 1), 7);
  EXPECT_EQ(mgr->GetEndActivePage(), setting);

  journal().clear();
  mgr->CloseUI(UIType::PageSetting);
  EXPECT_EQ(journal(), (Journal{"PageSetting.DelayClose", "PageGame.HightPageClose:PageSetting",
                                "PageSetting.PageClose", "PageSetting.RemoveListenner"}));
  EXPECT_FALSE(setting->node()->activeSelf());

  // A cached page opens within the call, from HightPageOpen on, and its listeners subscribe again.
  journal().clear();
  mgr->OpenUI(UIType::PageSetting);
  EXPECT_EQ(journal().front(), "PageGame.HightPageOpen:PageSetting");
  EXPECT_TRUE(mgr->PageIsOpen(UIType::PageSetting));
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "PageSetting.AddListenner"), 1);
  EXPECT_EQ(setting->openTimes, 2);
  EXPECT_TRUE(setting->lastParams.empty());
}

TEST_F(PageManager, TwoOpeningsBeforeTheTemplateArrivesLoadItOnceWithTheFirstParameters) {
  host::LogCapture log;
  std::vector<int> order;
  mgr->OpenUI(UIType::PageSetting, [&] { order.push_back(1); }, {1});
  mgr->OpenUI(UIType::PageSetting, [&] { order.push_back(2); }, {2});
  EXPECT_TRUE(log.contains("界面正在创建:PageSetting"));
  settle(UIType::PageSetting);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(instancesOf("PageSetting"), 1);
  EXPECT_EQ(ParamAt<int>(page(UIType::PageSetting)->lastParams, 0), 1);
  EXPECT_EQ(page(UIType::PageSetting)->openTimes, 1);
}

TEST_F(PageManager, ClosingWhileTheTemplateLoadsDoesNothingAndThePageStillOpens) {
  mgr->OpenUI(UIType::PageSetting);
  mgr->CloseUI(UIType::PageSetting);
  settle(UIType::PageSetting);
  EXPECT_TRUE(mgr->PageIsOpen(UIType::PageSetting));
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "PageSetting.PageClose"), 0);
}

TEST_F(PageManager, ReopeningAnOpenPageMovesItUpWithoutSubscribingTwice) {
  open(UIType::PageSetting);
  open(UIType::PageTools);
  journal().clear();
  mgr->OpenUI(UIType::PageSetting, {}, {1});
  EXPECT_EQ(journal().front(), "PageTools.HightPageOpen:PageSetting");
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "PageSetting.AddListenner"), 0);
  EXPECT_EQ(page(UIType::PageSetting)->openTimes, 2);
  EXPECT_EQ(ParamAt<int>(page(UIType::PageSetting)->lastParams, 0), 1);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"PageTools", "PageSetting"}));
}

TEST_F(PageManager, PopPagesDrawAboveNormalPagesInOpeningOrder) {
  struct Case {
    std::vector<UIType> opens;
    std::vector<std::string> drawn;
  };
  const std::vector<Case> cases = {
      {{UIType::PageTools, UIType::PageWanted, UIType::PageSetting}, {"PageTools", "PageSetting", "PageWanted"}},
      // Reopening a Normal page brings it above the other Normal pages, still under the Pop page.
      {{UIType::PageTools}, {"PageSetting", "PageTools", "PageWanted"}},
      {{UIType::PagePause}, {"PageSetting", "PageTools", "PageWanted", "PagePause"}},
      {{UIType::PageWanted}, {"PageSetting", "PageTools", "PagePause", "PageWanted"}},
  };
  for (const Case& c : cases) {
    for (UIType t : c.opens) open(t);
    EXPECT_EQ(drawn(), c.drawn);
  }
}

TEST_F(PageManager, TopBarFollowsThePageOnTop) {
  struct Step {
    bool open;
    UIType type;
    bool topBarOpen;
  };
  const std::vector<Step> steps = {
      {true, UIType::PageReady, true},       // showTop opens the bar
      {true, UIType::PageSetting, false},    // a page without it closes the bar
      {true, UIType::PageStrength, false},   // dealTop false leaves the bar as it is (closed)
      {false, UIType::PageStrength, false},  // PageSetting on top again: still no bar
      {false, UIType::PageSetting, true},    // PageReady on top again, told so, and the bar comes back
      {true, UIType::PageStrength, true},    // dealTop false leaves it open
  };
  for (const Step& s : steps) {
    journal().clear();
    if (s.open)
      open(s.type);
    else
      mgr->CloseUI(s.type);
    settle(UIType::PageTop);
    EXPECT_EQ(mgr->PageIsOpen(UIType::PageTop), s.topBarOpen) << (s.open ? "open " : "close ") << ToString(s.type);
  }
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "PageReady.HightPageClose:PageSetting"), 0);
  // The bar is a part page: it is never the top page.
  EXPECT_EQ(mgr->GetEndActivePage(), page(UIType::PageStrength));
}

TEST_F(PageManager, SixthDistinctPageEvictsTheMostOpenedClosedPage) {
  const std::vector<UIType> types = {UIType::PageGame, UIType::PageSetting, UIType::PageTools, UIType::PageSelectLevel,
                                     UIType::PageStrength};
  open(UIType::PageTop);
  for (UIType t : types) open(t);
  open(UIType::PageTools);
  open(UIType::PageTools);
  open(UIType::PageSetting);
  for (UIType t : types)
    if (t != UIType::PageGame) mgr->CloseUI(t);
  ASSERT_EQ(mgr->allPages.size(), 6u);  // the part page, the open PageGame and four closed pages

  journal().clear();
  open(UIType::PageTips);  // seven created pages, two beyond the cache size: the two most opened closed ones go
  EXPECT_EQ(mgr->allPages.size(), 5u);
  EXPECT_EQ(journal().back(), "PageSetting.PageDes");
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "PageTools.PageDes"), 1);
  for (UIType gone : {UIType::PageTools, UIType::PageSetting}) {
    EXPECT_EQ(mgr->GetPageByName(gone), nullptr);
    EXPECT_FALSE(mgr->PageIsOpen(gone));
  }
  for (UIType kept : {UIType::PageTop, UIType::PageGame, UIType::PageTips, UIType::PageStrength})
    EXPECT_NE(mgr->GetPageByName(kept), nullptr) << ToString(kept);
  engine.runFrame();
  EXPECT_EQ(instancesOf("PageTools"), 0);

  // An evicted page comes back from its template.
  journal().clear();
  open(UIType::PageTools);
  EXPECT_EQ(journal().front(), "PageTools.PageInit");
  EXPECT_EQ(page(UIType::PageTools)->openTimes, 1);
}

TEST_F(PageManager, CacheMayStayAboveItsSizeWhenNothingCanBeEvicted) {
  mgr->maxPageCount = 2;
  for (UIType t : {UIType::PageGame, UIType::PageSetting, UIType::PageTools}) open(t);
  EXPECT_EQ(mgr->allPages.size(), 3u);
  mgr->maxPageCount = 0;  // no limit
  mgr->CloseAllPage();
  open(UIType::PageGame);
  EXPECT_EQ(mgr->allPages.size(), 3u);
}

TEST_F(PageManager, CloseAllPageClosesOldestFirstAndSparesTheKeepList) {
  for (UIType t : {UIType::PageReady, UIType::PageStrength, UIType::PageGame}) open(t);
  ASSERT_TRUE(mgr->PageIsOpen(UIType::PageTop));

  mgr->CloseAllPage({UIType::PageGame, UIType::PageTop});
  EXPECT_TRUE(mgr->PageIsOpen(UIType::PageGame));
  EXPECT_TRUE(mgr->PageIsOpen(UIType::PageTop));
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageReady));
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageStrength));

  open(UIType::PageReady);
  journal().clear();
  mgr->CloseAllPage();
  Journal closes;
  for (const auto& line : journal())
    if (line.ends_with(".PageClose")) closes.push_back(line);
  EXPECT_EQ(closes, (Journal{"PageGame.PageClose", "PageReady.PageClose", "PageTop.PageClose"}));
  EXPECT_TRUE(mgr->activePages.empty());
}

TEST_F(PageManager, OpeningCallbackThatClosesEveryPageLeavesTheNewPageOpen) {
  open(UIType::PageGameOver);
  open(UIType::PagePause);
  bool ran = false;
  open(UIType::PageGame, [&] {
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
  std::vector<int> order;
  open(UIType::PageSetting, [&] {
    order.push_back(1);
    mgr->OpenUI(UIType::PageSetting, [&] { order.push_back(2); });  // still in transition: queued, run now
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(mgr->HasInOpen(UIType::PageSetting));
}

TEST_F(PageManager, EveryClosingSavesThePlayersRecordButClosingAClosedPageDoesNot) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("inkway-pages-save-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  host::io::setDataDir(dir.string());
  PlayerDataMgr::Instance()->Init();
  const std::string file = (dir / "playerData.json").string();
  auto saved = [&] { return host::io::readFile(file).value_or(""); };

  open(UIType::PageSetting);
  PlayerDataMgr::Instance()->playerData->curLvId = 9;
  mgr->CloseUI(UIType::PageSetting);
  EXPECT_NE(saved().find("\"curLvId\":9,"), std::string::npos) << saved();

  PlayerDataMgr::Instance()->playerData->curLvId = 10;
  mgr->CloseUI(UIType::PageSetting);  // already closed
  EXPECT_NE(saved().find("\"curLvId\":9,"), std::string::npos) << saved();
  PlayerDataMgr::Instance()->playerData.reset();  // later tests save nothing
  host::io::setDataDir("");
  std::filesystem::remove_all(dir);
}

TEST_F(PageManager, FailuresAreLoggedAndLeaveNothingInTransition) {
  inkway_test::QuietLog log;
  mgr->CloseUI(UIType::PageSetting);
  EXPECT_TRUE(log.contains("界面不存在!"));

  mgr->ChangeActivePage(true, nullptr);
  EXPECT_TRUE(log.contains("界面类型不存在!"));
  EXPECT_TRUE(mgr->activePages.empty());

  struct Case {
    UIType type;
    const char* message;
  };
  for (const Case& c : {Case{UIType::PageAge, "未添加界面脚本:PageAge"},              // no page component
                        Case{UIType::PageWebView, "界面加载失败:UI/PageWebView"}}) {  // no such template
    bool called = false;
    mgr->OpenUI(c.type, [&] { called = true; });
    settle(c.type);
    EXPECT_TRUE(log.contains(c.message)) << c.message;
    EXPECT_FALSE(mgr->HasInOpen(c.type));
    EXPECT_FALSE(mask->activeSelf());
    EXPECT_FALSE(called);
    EXPECT_EQ(mgr->GetPageByName(c.type), nullptr);
  }

  // Closing a closed page does nothing, not even a message.
  open(UIType::PageSetting);
  mgr->CloseUI(UIType::PageSetting);
  log.clear();
  mgr->CloseUI(UIType::PageSetting);
  EXPECT_TRUE(log.entries().empty());

  mgr->node()->destroy();
  engine.runFrame();
  EXPECT_EQ(MainGuiMgr::Ins(), nullptr);
  EXPECT_TRUE(log.contains("界面控制类不存在!"));
}

}  // namespace
