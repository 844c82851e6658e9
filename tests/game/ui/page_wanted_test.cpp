// The message box as the build carries it: the page manager's node from the built-in resources written by the
// pack builder, PageWanted placed under it, clicked through the UI event system.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/ui/MainGuiMgr.h"
#include "game/ui/PageSchemas.h"
#include "game/ui/PageWanted.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/tween/tween.h"
#include "host/ui/canvas.h"
#include "host/ui/schemas.h"
#include "host/ui/text.h"
#include "host/ui/ui_system.h"
#include "tests/support/game_services.h"

namespace {

class MessageBox : public ::testing::Test {
 protected:
  MessageBox() {
    // Once per process: templates loaded by an earlier test keep the fields they were loaded with.
    RegisterPageSchemas();
    host::ui::setScreenSize({750, 1334});
    ui.setInputSource([this] { return pointer; });
    auto root = host::content::resources().findTemplate("UI/UIRoot");
    EXPECT_NE(root, nullptr) << "the pack builder's UI/UIRoot is missing from " << host::content::runtimeDir();
    if (!root) return;
    mgr = root->instantiate()->getComponent<MainGuiMgr>();
    mgr->Init();
  }

  PageWanted* page() const { return static_cast<PageWanted*>(mgr->GetPageByName(UIType::PageWanted)); }

  // Presses and releases the pointer at the centre of a control under the page manager, one frame each.
  void click(const std::string& path) {
    host::Node* n = mgr->node()->find(path);
    ASSERT_NE(n, nullptr) << path;
    pointer = {};
    pointer.position = host::ui::rectOf(*n).screenBox().center();
    pointer.wentDown = pointer.held = true;
    engine.runFrame();
    pointer.wentDown = pointer.held = false;
    pointer.wentUp = true;
    engine.runFrame();
    pointer = {};
  }

  inkway_test::GameEngine engine;
  host::tween::Tweens& tweens = engine.add<host::tween::Tweens>();
  host::ui::UiSystem& ui = engine.add<host::ui::UiSystem>();
  host::ui::PointerInput pointer;
  MainGuiMgr* mgr = nullptr;
};

TEST_F(MessageBox, ShowsTitleAndMessageAndOkRunsItsCallbackOnceThenCloses) {
  ASSERT_NE(mgr, nullptr);
  int ok = 0, cancel = 0;
  mgr->OpenUI(
      UIType::PageWanted, {},
      {std::string("提示"), std::string("网络问题,请检查网络!"), CallBack([&] { ++ok; }), CallBack([&] { ++cancel; })});
  ASSERT_TRUE(mgr->PageIsOpen(UIType::PageWanted));
  EXPECT_EQ(page()->m_title->text(), "提示");
  EXPECT_EQ(page()->m_tips->text(), "网络问题,请检查网络!");
  for (int i = 0; i < 40; ++i) engine.runFrame();  // let the panel pop in

  click("PageWanted/m_bg/m_ok");
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cancel, 0);
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageWanted));
  click("PageWanted/m_bg/m_ok");  // closed: the click reaches nothing
  EXPECT_EQ(ok, 1);
}

TEST_F(MessageBox, AnOkThatOpensTheBoxAgainLeavesTheNewBoxOpenUntilItIsAnswered) {
  // A write that fails twice: the retry behind OK fails again at once and asks again.
  ASSERT_NE(mgr, nullptr);
  int tries = 0;
  std::function<void()> ask = [&] {
    mgr->OpenUI(UIType::PageWanted, {},
                {std::string("提示"), std::string("写入失败 " + std::to_string(tries + 1)), CallBack([&] {
                   if (++tries < 2) ask();
                 }),
                 CallBack()});
  };
  ask();
  for (int i = 0; i < 40; ++i) engine.runFrame();
  click("PageWanted/m_bg/m_ok");
  EXPECT_EQ(tries, 1);
  ASSERT_TRUE(mgr->PageIsOpen(UIType::PageWanted)) << "the box the failure opened again stays";
  EXPECT_EQ(page()->m_tips->text(), "写入失败 2");
  for (int i = 0; i < 40; ++i) engine.runFrame();
  click("PageWanted/m_bg/m_ok");
  EXPECT_EQ(tries, 2);
  EXPECT_FALSE(mgr->PageIsOpen(UIType::PageWanted)) << "answered, and nothing asked again";
}

TEST_F(MessageBox, TemplateBindsCancelAndMissingCallbacksStillClose) {
  ASSERT_NE(mgr, nullptr);
  struct Case {
    const char* button;
    bool withCallbacks;
  };
  for (const Case& c : {Case{"m_cancel", true}, Case{"m_cancel", false}, Case{"m_ok", false}}) {
    int ok = 0, cancel = 0;
    PageParams params = {std::string("t"), std::string("m")};
    if (c.withCallbacks) {
      params.push_back(CallBack([&] { ++ok; }));
      params.push_back(CallBack([&] { ++cancel; }));
    }
    mgr->OpenUI(UIType::PageWanted, {}, params);
    for (int i = 0; i < 40; ++i) engine.runFrame();
    click(std::string("PageWanted/m_bg/") + c.button);
    EXPECT_FALSE(mgr->PageIsOpen(UIType::PageWanted)) << c.button;
    EXPECT_EQ(ok, 0) << c.button;
    EXPECT_EQ(cancel, c.withCallbacks ? 1 : 0) << c.button;
  }
}

TEST_F(MessageBox, PanelPopsInOnRealTimeOverADimmedBackdrop) {
  ASSERT_NE(mgr, nullptr);
  engine.time().timeScale = 0;
  mgr->OpenUI(UIType::PageWanted, {}, {std::string("t"), std::string("m")});
  host::Node* panel = page()->m_bg.get();
  EXPECT_EQ(panel->localScale().x, 0);
  for (int i = 0; i < 6; ++i) engine.runFrame();
  EXPECT_GT(panel->localScale().x, 0.3f);
  for (int i = 0; i < 40; ++i) engine.runFrame();
  EXPECT_FLOAT_EQ(panel->localScale().x, 1);
  EXPECT_GT(page()->m_mask->getComponent<host::ui::Image>()->color().a, 0.5f);
  // The box is a Pop page: it draws above the pages opened after it.
  EXPECT_EQ(page()->popType, PopType::Pop);
}

}  // namespace
