#include <gtest/gtest.h>

#include "host/ui/scroll_area.h"
#include "host/ui/text.h"
#include "ui_fixture.h"

namespace {

using host::Vec2;
using uitest::UiFixture;

using EventsTest = UiFixture;

TEST_F(EventsTest, TappingAButtonRunsItsClickAndTheUiKeepsThePointer) {
  auto* button = control<host::ui::Button>("Start", nullptr, {375, 300}, {300, 100});
  int clicks = 0;
  button->onClick.add([&] { ++clicks; });
  press({375, 300});
  EXPECT_TRUE(ui.pointerConsumed());
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(button->targetGraphic()->tint(), button->pressedColor);
  release({380, 305});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(ui.pointerConsumed());  // still the UI's in its release frame
  frame();
  EXPECT_FALSE(ui.pointerConsumed());
  tap({375, 900});  // nothing there: the game gets this press
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(ui.pointerConsumed());
}

struct HitCase {
  const char* what;
  Vec2 point;
  const char* expected;  // nullptr: nothing hit
};

class HitTesting : public UiFixture, public ::testing::WithParamInterface<HitCase> {
 protected:
  void SetUp() override {
    // Back (big) under Front (right half overlapping); Front's label does not take the pointer; Glass is a
    // transparent overlay that does not block; Blocker is a panel without handlers that does.
    host::Node* back = panel("Back", nullptr, {375, 667}, {400, 400});
    panel("Front", nullptr, {475, 667}, {200, 200});
    host::Node* label = engine.createNode("Label", back);
    label->addComponent<host::ui::Text>()->setText("label");
    host::ui::rectOf(*label).fillParent();
    host::Node* glass = panel("Glass", nullptr, {375, 667}, {750, 100});
    glass->getComponent<host::ui::Image>()->setRaycastTarget(false);
    panel("Blocker", nullptr, {100, 100}, {100, 100});
    host::Node* hidden = panel("Hidden", nullptr, {100, 1200}, {100, 100});
    hidden->setActive(false);
    host::Node* clipped = panel("ClipHost", nullptr, {600, 1200}, {100, 100});
    clipped->addComponent<host::ui::Clip>();
    panel("Overhang", clipped, {150, 50}, {200, 100});  // reaches 100 units right of its clipping parent
  }
};

TEST_P(HitTesting, FindsTheTopmostTargetUnderThePoint) {
  const HitCase c = GetParam();
  host::Node* hit = ui.raycast(c.point);
  if (!c.expected)
    EXPECT_EQ(hit, nullptr) << c.what;
  else
    EXPECT_EQ(hit ? hit->name() : "nothing", c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(SiblingOrderAndBlocking, HitTesting,
                         ::testing::Values(HitCase{"later sibling wins where they overlap", {500, 667}, "Front"},
                                           HitCase{"the earlier sibling where it is alone", {250, 667}, "Back"},
                                           HitCase{"a label that takes no pointer lets it through", {250, 800}, "Back"},
                                           HitCase{"a panel without handlers still blocks", {100, 100}, "Blocker"},
                                           HitCase{"outside everything", {700, 50}, nullptr},
                                           HitCase{"a hidden node takes nothing", {100, 1200}, nullptr},
                                           HitCase{
                                               "a child outside its clipping parent is not hit", {690, 1200}, nullptr},
                                           HitCase{"a child inside its clipping parent is", {620, 1200}, "Overhang"}));

TEST_F(EventsTest, ReorderingSiblingsChangesWhichOneIsHit) {
  host::Node* a = panel("A", nullptr, {375, 667}, {200, 200});
  panel("B", nullptr, {375, 667}, {200, 200});
  EXPECT_EQ(ui.raycast({375, 667})->name(), "B");
  a->setAsLastSibling();
  EXPECT_EQ(ui.raycast({375, 667})->name(), "A");
}

TEST_F(EventsTest, PressOnAPanelAboveAButtonDoesNotReachTheButton) {
  auto* button = control<host::ui::Button>("Button", nullptr, {375, 667}, {200, 100});
  int clicks = 0;
  button->onClick.add([&] { ++clicks; });
  panel("Dialog", nullptr, {375, 667}, {600, 600});
  tap({375, 667});
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(ui.pointerConsumed());
}

struct SelectionCase {
  const char* what;
  const char* pressOn;        // "Button", "Disabled", "Label" (child of Button), "Panel", "Nothing"
  const char* selectedAfter;  // nullptr: none
};

class SelectionRules : public UiFixture, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionRules, PressDecidesTheSelectionBeforeComponentsUpdate) {
  const SelectionCase c = GetParam();
  control<host::ui::Button>("Button", nullptr, {200, 200}, {200, 100});
  host::Node* label = engine.createNode("Label", canvasNode->find("Button"));
  label->addComponent<host::ui::Image>();  // a child image that takes the pointer for its button
  host::ui::rectOf(*label).place({0.5f, 0.5f}, {0, 0}, {50, 50});
  control<host::ui::Toggle>("Toggle", nullptr, {500, 200}, {100, 100});
  control<host::ui::Button>("Disabled", nullptr, {200, 500}, {200, 100})->setInteractable(false);
  panel("Panel", nullptr, {500, 500}, {200, 200});
  const std::map<std::string, Vec2> where = {{"Button", {150, 200}},   {"Label", {200, 200}}, {"Toggle", {500, 200}},
                                             {"Disabled", {200, 500}}, {"Panel", {500, 500}}, {"Nothing", {375, 1000}}};
  tap({500, 200});  // the toggle starts selected
  ASSERT_EQ(ui.selected(), canvasNode->find("Toggle"));

  // What a component's update sees in the frame of the press.
  struct Probe : host::Component {
    host::Node* seen = reinterpret_cast<host::Node*>(1);
    void update() override {
      if (seen == reinterpret_cast<host::Node*>(1)) seen = host::findSystem<host::ui::UiSystem>()->selected();
    }
  };
  next.wentDown = true;
  next.held = true;
  next.position = where.at(c.pressOn);
  Probe* probe = engine.createNode("Probe")->addComponent<Probe>();
  frame();
  host::Node* expected = c.selectedAfter ? canvasNode->find(c.selectedAfter) : nullptr;
  EXPECT_EQ(probe->seen, expected) << c.what;
  release(where.at(c.pressOn));
  EXPECT_EQ(ui.selected(), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Presses, SelectionRules,
    ::testing::Values(SelectionCase{"a press on a button selects it", "Button", "Button"},
                      SelectionCase{"a press on a button's child selects the button", "Label", "Button"},
                      SelectionCase{"a press on the selected control keeps it", "Toggle", "Toggle"},
                      SelectionCase{"a press on a disabled button clears the selection", "Disabled", nullptr},
                      SelectionCase{"a press on a plain panel clears it", "Panel", nullptr},
                      SelectionCase{"a press on nothing clears it", "Nothing", nullptr}));

TEST_F(EventsTest, DraggingAListThatStartedOnAButtonScrollsInsteadOfClicking) {
  host::Node* view = panel("View", nullptr, {375, 667}, {600, 400});
  auto* scroll = view->addComponent<host::ui::ScrollArea>();
  host::Node* content = engine.createNode("Content", view);
  host::ui::rectOf(*content).place({0.5f, 1}, {0, 0}, {600, 2000}, {0.5f, 1});
  scroll->content = &host::ui::rectOf(*content);
  auto* button = control<host::ui::Button>("Row", content, {300, 1950}, {500, 80});
  int clicks = 0;
  button->onClick.add([&] { ++clicks; });
  int changes = 0;
  scroll->onValueChanged.add([&](Vec2) { ++changes; });

  press({375, 817});  // the row
  EXPECT_TRUE(button->pressed());
  moveTo({375, 830});
  moveTo({375, 900});  // past the drag threshold: the scroll area takes over
  EXPECT_TRUE(scroll->dragging());
  EXPECT_FALSE(button->pressed());
  EXPECT_NEAR(content->getComponent<host::ui::Rect>()->anchoredPosition().y, 83.0f, 0.5f);
  release({375, 900});
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(changes, 0);
}

TEST_F(EventsTest, AHandlerThatDestroysItsNodeAtOnceEndsThatPress) {
  // The pad takes every pointer event and frees its own node on one of them; the events still to come in that
  // frame (the press after the drag set-up, the click after the release, the drag after its start) go nowhere.
  struct Pad : host::Component, host::ui::PointerListener {
    unsigned destroyOn = 0;
    std::vector<std::string>* seen = nullptr;
    unsigned pointerEvents() const override { return ~0u; }
    void note(const char* what, unsigned kind) {
      seen->push_back(what);
      if (kind == destroyOn) host::Engine::current()->destroyImmediate(node());
    }
    void onInitializeDrag(host::ui::PointerEvent&) override { note("init", host::ui::kInitializeDrag); }
    void onPointerDown(host::ui::PointerEvent&) override { note("down", host::ui::kPointerDown); }
    void onPointerUp(host::ui::PointerEvent&) override { note("up", host::ui::kPointerUp); }
    void onPointerClick(host::ui::PointerEvent&) override { note("click", host::ui::kPointerClick); }
    void onBeginDrag(host::ui::PointerEvent&) override { note("begin", host::ui::kBeginDrag); }
    void onDrag(host::ui::PointerEvent&) override { note("drag", host::ui::kDrag); }
    void onEndDrag(host::ui::PointerEvent&) override { note("end", host::ui::kEndDrag); }
  };
  struct Case {
    const char* name;
    unsigned destroyOn;
    bool drag;  // else a tap
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"on the drag set-up", host::ui::kInitializeDrag, false, {"init"}},
      {"on the release", host::ui::kPointerUp, false, {"init", "down", "up"}},
      {"on the drag's start", host::ui::kBeginDrag, true, {"init", "down", "begin"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::string> seen;
    auto* pad = control<Pad>("Pad", nullptr, {375, 667}, {300, 300});
    pad->destroyOn = k.destroyOn;
    pad->seen = &seen;
    press({375, 667});
    if (k.drag) moveTo({375, 767});
    release({375, k.drag ? 767.0f : 667.0f});
    EXPECT_EQ(seen, k.expected);
    EXPECT_EQ(canvasNode->childCount(), 0u);
  }
}

TEST_F(EventsTest, ToggleFlipsOnClickAndShowsItsMark) {
  auto* toggle = control<host::ui::Toggle>("Sound", nullptr, {375, 667}, {120, 60});
  host::Node* mark = panel("On", toggle->node(), {60, 30}, {40, 40});
  toggle->graphic = mark;
  std::vector<bool> seen;
  toggle->onValueChanged.add([&](bool on) { seen.push_back(on); });
  tap({375, 667});
  tap({375, 667});
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(mark->activeSelf());
  toggle->setIsOn(false, false);
  EXPECT_FALSE(mark->activeSelf());
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(EventsTest, InputFieldTakesTypedChineseTextUpToItsLimit) {
  auto* field = control<host::ui::InputField>("Name", nullptr, {375, 667}, {400, 80});
  host::Node* textNode = engine.createNode("Text", field->node());
  host::ui::rectOf(*textNode).fillParent();
  auto* text = textNode->addComponent<host::ui::Text>();
  field->textComponent = text;
  field->characterLimit = 5;
  std::string ended;
  field->onEndEdit.add([&](const std::string& s) { ended = s; });
  tap({375, 667});
  next.typedText = "张三";
  frame();
  EXPECT_EQ(field->text(), "张三");
  next.typedText = "丰abcd\n";  // past the limit; control characters are dropped
  frame();
  EXPECT_EQ(field->text(), "张三丰ab");
  next.backspaces = 1;
  frame();
  EXPECT_EQ(text->text(), "张三丰a");
  next.submit = true;
  frame();
  EXPECT_EQ(ended, "张三丰a");
  EXPECT_EQ(ui.selected(), nullptr);
  next.typedText = "x";  // no longer focused
  frame();
  EXPECT_EQ(field->text(), "张三丰a");
}

}  // namespace
