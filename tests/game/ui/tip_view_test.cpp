// The tips widget: rising tips per type, reuse of finished tips, and the unknown-type message.
#include <gtest/gtest.h>

#include "game/ui/TipView.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/tween/tween.h"
#include "host/ui/canvas.h"
#include "host/ui/graphic.h"
#include "host/ui/rect.h"
#include "host/ui/text.h"
#include "tests/support/game_services.h"
#include "tests/support/quiet_log.h"

namespace {

class Tips : public ::testing::Test {
 protected:
  Tips() {
    host::Node* canvas = engine.createNode("Canvas");
    canvas->addComponent<host::ui::Canvas>();
    host::Node* widget = canvas->createChild("TipView");
    host::ui::rectOf(*widget).fillParent();
    // The error template: a pill with a label, as the boot scene has it.
    host::Node* proto = widget->createChild("error");
    proto->addComponent<host::ui::Image>()->setShape(host::ui::ImageShape::RoundedRectangle);
    proto->createChild("Text")->addComponent<host::ui::Text>()->setText("template");
    view = widget->addComponent<TipView>();
    view->error = host::Weak<host::Node>(proto);
  }

  // Tips of the widget that are on screen now.
  std::vector<host::Node*> shown() const {
    std::vector<host::Node*> out;
    for (const auto& c : view->node()->children())
      if (c->activeSelf() && !c->destroyRequested()) out.push_back(c.get());
    return out;
  }

  inkway_test::GameEngine engine;
  host::tween::Tweens& tweens = engine.add<host::tween::Tweens>();
  TipView* view = nullptr;
};

TEST_F(Tips, TipRisesOnRealTimeAndGoesIdleWhenItHasRisen) {
  engine.time().timeScale = 0;  // as while a video shows
  view->ShowTips("广告获取失败", 1, 0);
  ASSERT_EQ(shown().size(), 1u);
  host::Node* tip = shown().front();
  EXPECT_EQ(tip->getComponentInChildren<host::ui::Text>()->text(), "广告获取失败");
  EXPECT_EQ(view->node()->siblingIndex(), static_cast<int>(view->node()->parent()->childCount()) - 1);

  for (int i = 0; i < 30; ++i) engine.runFrame();
  const float y = host::ui::rectOf(*tip).anchoredPosition().y;
  EXPECT_GT(y, 0);
  EXPECT_LT(y, TipView::kRise);
  for (int i = 0; i < 40; ++i) engine.runFrame();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(view->textDic[1].size(), 1u);

  // The idle tip is reused for the next one.
  view->ShowTips("again", 1, 50);
  EXPECT_EQ(shown().front(), tip);
  EXPECT_EQ(host::ui::rectOf(*tip).anchoredPosition().y, 50);
  EXPECT_TRUE(view->textDic[1].empty());
}

TEST_F(Tips, SevenTipsAtOnceAllShowThenFiveStayIdleAndTwoAreDestroyed) {
  for (int i = 0; i < 7; ++i) view->ShowTips("tip " + std::to_string(i), 1, 0);
  EXPECT_EQ(shown().size(), 7u);
  for (int i = 0; i < 70; ++i) engine.runFrame();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(view->textDic[1].size(), static_cast<size_t>(TipView::maxTipsCount));
  // The widget holds its three templates' one (error) and the idle tips; the two others are gone.
  EXPECT_EQ(view->node()->childCount(), 1u + TipView::maxTipsCount);
}

TEST_F(Tips, UnknownOrMissingTypeLogsAndShowsNothing) {
  inkway_test::QuietLog log;
  for (int type : {0, 2, 4}) view->ShowTips("x", type, 0);  // 2: no log template in this widget
  EXPECT_TRUE(log.contains("没有配置tips类型:0"));
  EXPECT_TRUE(log.contains("没有配置tips类型:2"));
  EXPECT_TRUE(log.contains("没有配置tips类型:4"));
  EXPECT_TRUE(shown().empty());
}

}  // namespace
