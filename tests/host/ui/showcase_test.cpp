// The showcase page from the real pack builder output, headless: it loads, every control works from the scripted
// input source, the 100-row list scrolls and recycles nothing (all rows are real nodes).
#include <gtest/gtest.h>

#include "demos/ui/showcase.h"
#include "host/content/library.h"
#include "host/core/engine.h"
#include "host/input/input.h"
#include "host/render/renderer.h"
#include "host/render/screen.h"
#include "host/tween/tween.h"
#include "host/ui/canvas.h"
#include "host/ui/controls.h"
#include "host/ui/repeat.h"
#include "host/ui/scroll_area.h"
#include "host/ui/text.h"
#include "host/ui/ui_bridge.h"

namespace {

using host::Vec2;

class ShowcaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::render::Screen::setSize(750, 1334);
    page = host::ui::openShowcase();
    ASSERT_NE(page, nullptr);
    engine.runFrame();  // rows are made when the list starts
  }
  Vec2 centreOf(const char* path) {
    host::Node* n = page->find(path);
    EXPECT_NE(n, nullptr) << path;
    return n ? host::ui::rectOf(*n).screenBox().center() : Vec2(0);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame();
  }

  host::Engine engine;
  host::input::InputSystem& input = engine.add<host::input::InputSystem>(false);
  host::render::NullRenderer& renderer = engine.add<host::render::NullRenderer>();
  host::ui::UiSystem& ui = engine.add<host::ui::UiSystem>();
  host::ui::UiBridge& bridge = engine.add<host::ui::UiBridge>(ui, renderer);
  host::tween::Tweens& tweens = engine.add<host::tween::Tweens>();
  host::Node* page = nullptr;
};

TEST_F(ShowcaseTest, ScriptedTapsWorkTheButtonsAndTheToggle) {
  auto* start = page->find("Controls/Body/Start")->getComponent<host::ui::Button>();
  int clicks = 0;
  start->onClick.add([&] { ++clicks; });
  input.pressPointer(centreOf("Controls/Body/Start"));
  input.releasePointer();
  frames(3);
  EXPECT_EQ(clicks, 1);

  auto* music = page->find("Controls/Body/Switches/Music/Switch")->getComponent<host::ui::Toggle>();
  ASSERT_TRUE(music->isOn());
  input.pressPointer(centreOf("Controls/Body/Switches/Music/Switch"));
  input.releasePointer();
  frames(3);
  EXPECT_FALSE(music->isOn());
  EXPECT_FALSE(page->find("Controls/Body/Switches/Music/Switch/On")->activeSelf());

  // the locked button blocks the press but does not click
  auto* locked = page->find("Controls/Body/Locked")->getComponent<host::ui::Button>();
  int lockedClicks = 0;
  locked->onClick.add([&] { ++lockedClicks; });
  input.pressPointer(centreOf("Controls/Body/Locked"));
  frames(1);
  EXPECT_TRUE(ui.pointerConsumed());
  input.releasePointer();
  frames(2);
  EXPECT_EQ(lockedClicks, 0);
}

TEST_F(ShowcaseTest, NameFieldTakesScriptedChineseText) {
  input.pressPointer(centreOf("Controls/Body/NameField"));
  input.releasePointer();
  frames(2);
  input.typeText("小明");
  frames(1);
  auto* field = page->find("Controls/Body/NameField")->getComponent<host::ui::InputField>();
  EXPECT_EQ(field->text(), "小明");
  EXPECT_FALSE(page->find("Controls/Body/NameField/Placeholder")->activeSelf());
}

TEST_F(ShowcaseTest, HundredRowListScrollsWithADragAndSettles) {
  auto* content = page->find("LevelList/Body/List/Content");
  ASSERT_EQ(content->getComponent<host::ui::Repeat>()->made(), 100);
  EXPECT_EQ(content->find("Row57/Label")->getComponent<host::ui::Text>()->text(), "第 57 关 · Level 57");
  auto* scroll = page->find("LevelList/Body/List")->getComponent<host::ui::ScrollArea>();
  const Vec2 from = centreOf("LevelList/Body/List");
  input.pressPointer(from);
  frames(1);
  for (int i = 1; i <= 6; ++i) {  // a quick flick upwards, 40 pixels a frame
    input.movePointer(from + Vec2(0, 40.0f * i));
    frames(1);
  }
  input.releasePointer();
  frames(10);
  const float moved = host::ui::rectOf(*content).anchoredPosition().y;
  EXPECT_GT(moved, 240);  // dragged up by 240 units, then gliding on
  frames(300);
  EXPECT_EQ(scroll->velocity(), Vec2(0));
  EXPECT_GT(host::ui::rectOf(*content).anchoredPosition().y, moved);
}

}  // namespace
