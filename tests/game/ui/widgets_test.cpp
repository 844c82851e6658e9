// The small widgets on real nodes: the press scale of a button of the built settings page through the pointer, the
// pivot that moves without moving the button, platform visibility, the notch shift, the scale tween on real time,
// and the frame counter's smoothing, colours and single copy across scene loads.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "built_pages.h"
#include "game/platform/PlatHelper.h"
#include "game/resources/ResourceHost.h"
#include "game/ui/Widgets.h"
#include "host/core/clock.h"
#include "host/core/engine.h"
#include "host/core/node.h"
#include "host/core/scene.h"
#include "host/tween/tween.h"
#include "host/ui/canvas.h"
#include "host/ui/rect.h"
#include "host/ui/text.h"
#include "host/ui/ui_system.h"
#include "tests/support/game_services.h"

namespace {

using host::Vec2;
using host::Vec3;

class Widgets : public ::testing::Test, public BuiltPages {
 protected:
  ~Widgets() override {
    ResourceHost::config->plat = m_plat;
    PlatHelper::ins()->isLiuHai = false;
  }
  // A node under the page manager's canvas with a rectangle placed at `pivot`.
  host::Node* uiNode(Vec2 pivot = Vec2(0.5f)) {
    host::Node* n = engine.createNode("widget", mgr->node());
    host::ui::rectOf(*n).place(Vec2(0.5f), Vec2(100, -40), Vec2(200, 80), pivot);
    return n;
  }
  host::Vec2 pressAt(host::Node* n) { return host::ui::rectOf(*n).screenBox().center(); }
  void press(Vec2 at) {
    pointer = {};
    pointer.position = at;
    pointer.wentDown = pointer.held = true;
    frames(1);
    pointer.wentDown = false;
  }
  void release() {
    pointer.held = false;
    pointer.wentUp = true;
    frames(1);
    pointer.wentUp = false;
  }

 private:
  Plat m_plat = ResourceHost::config->plat;
};

TEST_F(Widgets, PressedButtonShrinksOnceAndGrowsBackAReleaseWithoutAPressDoesNothing) {
  open(UIType::PageSetting);
  frames(40);  // popped in
  host::Node* close = find("PageSetting/m_bg/m_close");
  ASSERT_TRUE(close && close->getComponent<ButtonScale>()) << "the settings page's close button carries a press scale";
  auto* scale = close->getComponent<ButtonScale>();
  scale->MouseUp();  // no press yet
  EXPECT_FALSE(scale->scaleTween.active());
  EXPECT_EQ(close->localScale(), Vec3(1));

  const Vec2 at = pressAt(close);
  press(at);
  frames(6);
  const float halfway = close->localScale().x;
  EXPECT_LT(halfway, 1.0f);
  EXPECT_GT(halfway, 0.8f);
  scale->MouseDown();  // a second press before the release changes nothing
  EXPECT_EQ(close->localScale().x, halfway);
  frames(20);
  EXPECT_NEAR(close->localScale().x, 0.8f, 1e-4);
  // Released elsewhere so the click does not close the page.
  pointer.position = Vec2(5, 5);
  release();
  frames(10);
  EXPECT_NEAR(close->localScale().x, 1.0f, 1e-4);
  EXPECT_TRUE(mgr->PageIsOpen(UIType::PageSetting));
}

TEST_F(Widgets, CentringThePivotLeavesTheButtonWhereItWas) {
  for (Vec2 pivot : {Vec2(0, 0), Vec2(1, 1), Vec2(0.5f, 1), Vec2(0.2f, 0.7f)}) {
    host::Node* n = uiNode(pivot);
    const host::ui::Box before = host::ui::rectOf(*n).screenBox();
    n->addComponent<ButtonScale>();
    frames(1);
    const host::ui::Box after = host::ui::rectOf(*n).screenBox();
    EXPECT_EQ(host::ui::rectOf(*n).pivot(), Vec2(0.5f));
    EXPECT_NEAR(after.x, before.x, 1e-3) << pivot.x << "," << pivot.y;
    EXPECT_NEAR(after.y, before.y, 1e-3) << pivot.x << "," << pivot.y;
    n->destroy();
  }
}

TEST_F(Widgets, PlatformFlagsShowTheNodeOnlyOnTheirPlatforms) {
  struct Case {
    int plat;
    bool editer, ios, android, douYin, shown;
  } cases[] = {
      {0, true, false, false, false, true},   // the defaults: the Win build only
      {1, true, false, false, false, false},  //
      {2, true, false, false, false, false},  //
      {3, true, false, false, false, false},  //
      {2, false, false, true, false, true},   // an Android-only node
      {3, false, false, false, true, true},   //
      {1, false, true, false, false, true},   //
      {7, false, false, false, false, true},  // an unknown platform leaves the node as it was
  };
  for (const Case& c : cases) {
    ResourceHost::config->plat = static_cast<Plat>(c.plat);
    host::Node* n = uiNode();
    auto* hide = n->addComponent<HideByPlat>();
    hide->editer = c.editer;
    hide->ios = c.ios;
    hide->android = c.android;
    hide->douYin = c.douYin;
    frames(1);
    EXPECT_EQ(n->activeSelf(), c.shown) << "platform " << c.plat;
    n->destroy();
  }
}

TEST_F(Widgets, NotchShiftMovesDownOrRightOnlyOnANotchedScreen) {
  struct Case {
    bool notch, hor;
    Vec2 moved;
  } cases[] = {{false, false, Vec2(0)}, {true, false, Vec2(0, -60)}, {true, true, Vec2(60, 0)}};
  for (const Case& c : cases) {
    PlatHelper::ins()->isLiuHai = c.notch;
    host::Node* n = uiNode(Vec2(0.3f));
    const Vec2 before = host::ui::rectOf(*n).anchoredPosition();
    n->addComponent<TopOffect>()->isHor = c.hor;
    frames(1);
    EXPECT_EQ(host::ui::rectOf(*n).anchoredPosition() - before, c.moved) << c.notch << c.hor;
    n->destroy();
  }
}

TEST_F(Widgets, ScaleTweenPlaysOnRealTimeWhileTheGameIsFrozen) {
  host::Node* n = uiNode();
  auto* tween = n->addComponent<TweenScale>();
  tween->autoPlay = true;
  tween->duration = 0.5f;
  host::time().timeScale = 0;
  frames(1);
  EXPECT_EQ(n->localScale(), Vec3(0));
  frames(40);
  host::time().timeScale = 1;
  EXPECT_EQ(n->localScale(), Vec3(1));
}

// A headless engine whose frames take `step` real seconds each, with a canvas for the counter.
struct CounterEngine {
  explicit CounterEngine(double step) : engine({}, std::make_unique<host::SimulatedClock>(step)) {
    engine.add<host::ui::UiSystem>();
  }
  FPSDisplay* addCounter() {
    host::Node* n = engine.createNode("FPSDisplay");
    n->addComponent<host::ui::Canvas>();
    return n->addComponent<FPSDisplay>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame();
  }
  inkway_test::GameEngine engine;
};

TEST(FrameCounter, SettlesOnTheSteadyRateAndShowsNoRateBeforeItsFirstFrame) {
  struct Case {
    double step;
    std::string label;
    host::Color color;
  } cases[] = {
      {1.0 / 40, "25.0 ms (40 fps)", FPSDisplay::kOrange},
      {1.0 / 60, "16.7 ms (60 fps)", FPSDisplay::kGreen},
      {1.0 / 50, "20.0 ms (50 fps)", FPSDisplay::kYellow},
      {1.0 / 20, "50.0 ms (20 fps)", FPSDisplay::kRed},
  };
  for (const Case& c : cases) {
    CounterEngine e(c.step);
    FPSDisplay* counter = e.addCounter();
    EXPECT_EQ(counter->Label(), "") << "nothing measured yet";
    e.frames(200);
    EXPECT_EQ(counter->Label(), c.label);
    EXPECT_EQ(counter->LabelColor(), c.color) << c.label;
    ASSERT_TRUE(counter->style);
    EXPECT_EQ(counter->style->text(), c.label);
  }
}

TEST(FrameCounter, ReloadedSceneBringsNoSecondCounter) {
  CounterEngine e(1.0 / 60);
  FPSDisplay* kept = e.addCounter();
  host::Weak<FPSDisplay> weak(kept);
  e.frames(2);
  for (int reload = 0; reload < 2; ++reload) {
    e.engine.replaceScenes(std::make_unique<host::Scene>("Menu"), [&](host::Scene*) { e.addCounter(); });
    e.frames(3);
  }
  int counters = 0;
  std::vector<host::Scene*> scenes = e.engine.scenes();
  scenes.push_back(&e.engine.persistentScene());
  for (host::Scene* s : scenes)
    for (const auto& root : s->roots())
      if (root->getComponent<FPSDisplay>()) ++counters;
  EXPECT_EQ(counters, 1);
  EXPECT_TRUE(weak) << "the first counter goes on";
}

}  // namespace
