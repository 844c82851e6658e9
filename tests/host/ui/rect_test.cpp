#include "host/ui/rect.h"

#include <gtest/gtest.h>

#include "host/core/engine.h"
#include "host/ui/canvas.h"

namespace {

using host::Vec2;
using host::ui::Box;
using host::ui::Canvas;
using host::ui::Rect;

void expectBox(const Box& got, const Box& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.w, want.w, 1e-3f);
  EXPECT_NEAR(got.h, want.h, 1e-3f);
}

TEST(RectUsage, ButtonPinnedToTheTopRightOfAFullScreenPage) {
  host::Engine engine;
  host::ui::setScreenSize({750, 1334});
  host::Node* root = engine.createNode("Canvas");
  root->addComponent<Canvas>();
  host::Node* page = engine.createNode("Page", root);
  host::ui::rectOf(*page).fillParent();
  host::Node* close = engine.createNode("Close", page);
  // 80 × 80, its top-right corner 20 units in from the page's top-right corner
  host::ui::rectOf(*close).place({1, 1}, {-20, -20}, {80, 80}, {1, 1});
  expectBox(host::ui::rectOf(*close).screenBox(), {650, 1234, 80, 80});
}

struct PlacementCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Box expectedInParent;  // parent is 400 × 200
};

class RectPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(RectPlacement, PutsTheRectangleInsideItsParent) {
  const PlacementCase c = GetParam();
  host::Engine engine;
  host::Node* parent = engine.createNode("Parent");
  host::ui::rectOf(*parent).place({0, 0}, {0, 0}, {400, 200}, {0, 0});
  host::Node* child = engine.createNode("Child", parent);
  Rect& r = host::ui::rectOf(*child);
  r.setAnchors(c.anchorMin, c.anchorMax);
  r.setPivot(c.pivot);
  r.setAnchoredPosition(c.anchoredPosition);
  r.setSizeDelta(c.sizeDelta);
  SCOPED_TRACE(c.what);
  expectBox(r.boxInParent({400, 200}), c.expectedInParent);
  expectBox(r.screenBox(), c.expectedInParent);  // the parent sits at the origin, unscaled
  EXPECT_NEAR(r.size().x, c.expectedInParent.w, 1e-3f);
  EXPECT_NEAR(r.size().y, c.expectedInParent.h, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    AnchorsPivotOffsets, RectPlacement,
    ::testing::Values(
        PlacementCase{"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {150, 75, 100, 50}},
        PlacementCase{
            "pivot at the bottom-left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {200, 100, 100, 50}},
        PlacementCase{"top-left anchor moved down", {0, 1}, {0, 1}, {0, 1}, {10, -30}, {50, 20}, {10, 150, 50, 20}},
        PlacementCase{"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 380, 160}},
        PlacementCase{
            "stretched width, fixed height at the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {0, 5, 400, 30}},
        PlacementCase{"right half", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {200, 0, 200, 200}}));

TEST(RectOffsets, CornerOffsetsMoveOneCornerAndKeepTheOther) {
  host::Engine engine;
  host::Node* parent = engine.createNode("Parent");
  host::ui::rectOf(*parent).place({0, 0}, {0, 0}, {400, 200}, {0, 0});
  Rect& r = host::ui::rectOf(*engine.createNode("Child", parent));
  r.fillParent();
  r.setPivot({0.25f, 0.75f});
  r.setOffsetMin({10, 20});
  r.setOffsetMax({-30, -40});
  expectBox(r.boxInParent({400, 200}), {10, 20, 360, 140});
  EXPECT_EQ(r.offsetMin(), Vec2(10, 20));
  EXPECT_EQ(r.offsetMax(), Vec2(-30, -40));
  r.setOffsetMin({0, 0});  // the page manager's "fit to parent"
  r.setOffsetMax({0, 0});
  r.setAnchoredPosition({0, 0});
  expectBox(r.boxInParent({400, 200}), {0, 0, 400, 200});
}

TEST(RectScale, NodeScaleShrinksAboutThePivotAndCarriesToChildren) {
  host::Engine engine;
  host::Node* parent = engine.createNode("Parent");
  host::ui::rectOf(*parent).place({0, 0}, {100, 100}, {200, 100}, {0.5f, 0.5f});
  parent->setLocalScale({0.5f, 0.5f, 1});
  host::Node* child = engine.createNode("Child", parent);
  host::ui::rectOf(*child).fillParent();
  expectBox(host::ui::rectOf(*parent).screenBox(), {50, 75, 100, 50});
  expectBox(host::ui::rectOf(*child).screenBox(), {50, 75, 100, 50});
}

struct ScreenCase {
  Vec2 screen;
  float scale;
  Vec2 canvasSize;
};

class CanvasScaling : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CanvasScaling, KeepsTheReferenceAreaVisible) {
  const ScreenCase c = GetParam();
  host::Engine engine;
  host::ui::setScreenSize(c.screen);
  host::Node* root = engine.createNode("Canvas");
  auto* canvas = root->addComponent<Canvas>();
  EXPECT_NEAR(canvas->scale(), c.scale, 1e-4f);
  EXPECT_NEAR(canvas->size().x, c.canvasSize.x, 0.05f);
  EXPECT_NEAR(canvas->size().y, c.canvasSize.y, 0.05f);
  // a full-screen page covers the screen exactly
  host::Node* page = engine.createNode("Page", root);
  host::ui::rectOf(*page).fillParent();
  expectBox(host::ui::rectOf(*page).screenBox(), {0, 0, c.screen.x, c.screen.y});
  host::ui::setScreenSize(host::ui::kReferenceResolution);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaling,
                         ::testing::Values(ScreenCase{{750, 1334}, 1.0f, {750, 1334}},
                                           ScreenCase{{1080, 1920}, 1920 / 1334.0f, {1080 * 1334 / 1920.0f, 1334}},
                                           ScreenCase{{1080, 2340}, 1.44f, {750, 1625}},
                                           ScreenCase{{720, 1280}, 1280 / 1334.0f, {720 * 1334 / 1280.0f, 1334}}));

}  // namespace
