#include <gtest/gtest.h>

#include "host/ui/layout.h"
#include "host/ui/scroll_area.h"
#include "ui_fixture.h"

namespace {

using host::Vec2;

class ScrollTest : public uitest::UiFixture {
 protected:
  ScrollTest() {
    view = panel("View", nullptr, {375, 667}, {600, 500});
    scroll = view->addComponent<host::ui::ScrollArea>();
    host::Node* c = engine.createNode("Content", view);
    content = &host::ui::rectOf(*c);
    content->place({0.5f, 1}, {0, 0}, {600, 2000}, {0.5f, 1});  // top-anchored, 1500 units longer than the view
    scroll->content = content;
  }
  float y() const { return content->anchoredPosition().y; }
  // Frames until the content stops (at most `limit`); the number taken.
  int settle(int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      const float before = y();
      frame();
      if (y() == before && scroll->velocity() == Vec2(0)) return i;
    }
    return limit;
  }
  host::Node* view;
  host::ui::ScrollArea* scroll;
  host::ui::Rect* content;
};

struct FlingCase {
  const char* what;
  host::ui::MovementType movement;
  bool inertia;
  float startY, velocityY;
  float restMin, restMax;  // where the content may come to rest
};

class ScrollFling : public ScrollTest, public ::testing::WithParamInterface<FlingCase> {};

TEST_P(ScrollFling, ComesToRestInsideItsBounds) {
  const FlingCase c = GetParam();
  scroll->movementType = c.movement;
  scroll->inertia = c.inertia;
  content->setAnchoredPosition({0, c.startY});
  scroll->setVelocity({0, c.velocityY});
  const int frames = settle();
  EXPECT_LT(frames, 600) << c.what << ": still moving after 10 s";
  EXPECT_GE(y(), c.restMin - 0.01f) << c.what;
  EXPECT_LE(y(), c.restMax + 0.01f) << c.what;
  EXPECT_EQ(scroll->velocity(), Vec2(0));
}

INSTANTIATE_TEST_SUITE_P(
    Movement, ScrollFling,
    ::testing::Values(
        // from rest at 200 a fling of 1000 units/s glides v / ln(1/0.135) ≈ 500 units
        FlingCase{"inertia glides and slows down", host::ui::MovementType::Elastic, true, 200, 1000, 650, 750},
        FlingCase{"a fling past the end springs back to it", host::ui::MovementType::Elastic, true, 1400, 3000, 1500,
                  1500},
        FlingCase{"pulled above the start springs back", host::ui::MovementType::Elastic, false, -150, 0, 0, 0},
        FlingCase{"clamped stops at the end", host::ui::MovementType::Clamped, true, 1400, 3000, 1500, 1500},
        FlingCase{"without inertia it stops at once", host::ui::MovementType::Elastic, false, 300, 2000, 300, 300}));

TEST_F(ScrollTest, DragFollowsThePointerAndResistsPastTheEdge) {
  press({375, 600});
  moveTo({375, 620});
  moveTo({375, 700});
  EXPECT_NEAR(y(), 100, 0.01f);
  moveTo({375, 300});  // 400 units down from the start of the drag: 320 past the top edge, pulled with resistance
  EXPECT_LT(y(), 0);
  EXPECT_GT(y(), -320);
  release({375, 300});
  settle();
  EXPECT_NEAR(y(), 0, 0.01f);
  EXPECT_NEAR(scroll->normalizedPosition().y, 1, 1e-3f);  // at the top
}

TEST_F(ScrollTest, NormalizedPositionRunsFromTopToBottom) {
  scroll->setNormalizedPosition({0, 0});
  EXPECT_NEAR(y(), 1500, 0.01f);
  scroll->setNormalizedPosition({0, 0.5f});
  EXPECT_NEAR(y(), 750, 0.01f);
}

TEST(LayoutGroups, HorizontalRowAndGridPlaceChildrenFromTheTopLeft) {
  host::Engine engine;
  host::Node* row = engine.createNode("Row");
  host::ui::rectOf(*row).place({0, 0}, {0, 0}, {1000, 200}, {0, 0});
  auto* h = row->addComponent<host::ui::HorizontalLayout>();
  h->padding.left = 20;
  h->spacing = 10;
  h->childAlignment = host::ui::TextAnchor::MiddleLeft;
  std::vector<host::ui::Rect*> items;
  for (int i = 0; i < 3; ++i) {
    host::Node* n = engine.createNode("Item", row);
    items.push_back(&host::ui::rectOf(*n));
    items.back()->setSizeDelta({100.0f + 50 * i, 100});
  }
  row->child(1)->setActive(false);  // hidden children take no room
  h->layoutNow();
  EXPECT_EQ(items[0]->boxInParent({1000, 200}), (host::ui::Box{20, 50, 100, 100}));
  EXPECT_EQ(items[2]->boxInParent({1000, 200}), (host::ui::Box{130, 50, 200, 100}));

  host::Node* gridNode = engine.createNode("Grid");
  host::ui::rectOf(*gridNode).place({0, 0}, {0, 0}, {700, 100}, {0, 0});
  auto* grid = gridNode->addComponent<host::ui::GridLayout>();
  grid->cellSize = {100, 100};
  grid->cellSpacing = {20, 30};
  grid->columns = 4;
  grid->padding.top = 10;
  grid->fitContent = true;
  for (int i = 0; i < 8; ++i) engine.createNode("Cell", gridNode)->addComponent<host::ui::Rect>();
  grid->layoutNow();
  EXPECT_FLOAT_EQ(host::ui::rectOf(*gridNode).size().y, 10 + 100 + 30 + 100);
  // cell 5 is row 1, column 1
  EXPECT_EQ(gridNode->child(5)->getComponent<host::ui::Rect>()->boxInParent({700, 240}),
            (host::ui::Box{120, 0, 100, 100}));
}

}  // namespace
