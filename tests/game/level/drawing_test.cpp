// Drawing on a real level (level 1 from the built packs): the camera fit, the spacing rule, the stroke mesh of
// conectmesh and SortVec, a stroke across the gap, and what happens after the release.
#include <algorithm>
#include <cmath>

#include "game/level/GamingManager.h"
#include "game/level/LevelCommon.h"
#include "game/ui/PageGame.h"
#include "host/core/log.h"
#include "host/physics/rigid_body.h"
#include "host/render/mesh_renderer.h"
#include "host/ui/controls.h"
#include "host/ui/rect.h"
#include "level_fixture.h"

namespace {
using host::Vec3;

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(DrawLineCamera, FieldOfViewWidensOnlyForScreensNarrowerThanTheReference) {
  struct Case {
    float w, h, factor;
  } cases[] = {{1080, 2340, 2340.0f * 750 / 1080 / 1334}, {1080, 1920, 1}, {750, 1334, 1}, {1440, 1334, 1}};
  for (const Case& c : cases)
    EXPECT_NEAR(DrawLine::FittedFieldOfView(55, c.w, c.h), 55 * c.factor, 1e-3f) << c.w << "x" << c.h;
}

class DrawLineScreens : public LevelFixture {};

TEST_F(DrawLineScreens, TheLevelCameraTakesTheFieldOfViewFittedToTheScreen) {
  // The level's camera as the scene sets it, on the reference screen; then on a narrower and a wider one.
  startLevel(1);
  const float authored = host::render::Camera::main()->fieldOfView();
  TearDown();
  struct Case {
    const char* screen;
    float w, h;
  };
  for (const Case& c : {Case{"1080x2340", 1080, 2340}, Case{"1440x1334", 1440, 1334}}) {
    SCOPED_TRACE(c.screen);
    screen = c.screen;
    startLevel(1);
    EXPECT_NEAR(host::render::Camera::main()->fieldOfView(), DrawLine::FittedFieldOfView(authored, c.w, c.h), 1e-3f);
    TearDown();
  }
  EXPECT_GT(DrawLine::FittedFieldOfView(authored, 1080, 2340), authored * 1.2f);  // the narrow screen widens it
}

TEST(DrawLineMesh, SortVecOrdersByXAndPutsTheHigherPointOfEachPairFirst) {
  std::vector<Vec3> pts{{1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  DrawLine::SortVec(pts);
  expectNear(pts[0], {0, 1, 0});
  expectNear(pts[1], {0, 0, 0});
  expectNear(pts[2], {1, 1, 0});
  expectNear(pts[3], {1, 0, 0});
}

class DrawLineTest : public LevelFixture {
 protected:
  void SetUp() override { startLevel(1); }
  // Lays blocks at stroke-plane points through StartDraw, as Raycs does for hits on the drawable background.
  void lay(std::initializer_list<host::Vec2> pts) {
    drawing().isMousePressed = true;
    for (const host::Vec2& p : pts) drawing().StartDraw({p.x, p.y, DrawLine::kPlaneZ}, false);
  }
};

TEST_F(DrawLineTest, SecondBlockTurnsBothAlongTheSegmentAndStretchesOverIt) {
  lay({{-1.0f, 3.0f}, {-0.7f, 3.3f}});
  ASSERT_EQ(blocks().size(), 2u);
  host::Node* first = blocks()[0];
  host::Node* second = blocks()[1];
  const float r = 1 / std::sqrt(2.0f);
  expectNear(first->right(), {-r, -r, 0});
  expectNear(second->right(), {r, r, 0});
  EXPECT_NEAR(second->localScale().x, 0.3f * std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(first->localScale().x, 0.2f, 1e-6f);

  host::Node* stroke = drawing().LineList.back().get();
  ASSERT_EQ(stroke->childCount(), 3u);
  host::Node* joint = stroke->child(2);
  EXPECT_EQ(joint->name(), "contant");
  auto* filter = joint->getComponent<host::render::MeshFilter>();
  ASSERT_TRUE(filter && filter->mesh());
  const auto& mesh = *filter->mesh();
  EXPECT_EQ(mesh.name(), "contant");
  ASSERT_EQ(mesh.vertices().size(), 8u);
  EXPECT_EQ(mesh.triangles().size(), 36u);
  for (int i = 0; i < 4; ++i) expectNear(mesh.vertices()[4 + i] - mesh.vertices()[i], {0, 0, 2});
  for (const host::Vec2& uv : mesh.uv()) EXPECT_EQ(uv, host::Vec2(0, 1));
  // The joining mesh takes the block's material.
  EXPECT_EQ(joint->getComponent<host::render::MeshRenderer>()->material(),
            second->getComponentInChildren<host::render::MeshRenderer>()->material());
}

TEST_F(DrawLineTest, SingleBlockKeepsItsRotationAndCloseBlocksKeepTheirScale) {
  lay({{-1.0f, 3.0f}});
  ASSERT_EQ(blocks().size(), 1u);
  expectNear(blocks()[0]->right(), {1, 0, 0});
  EXPECT_EQ(drawing().LineList.back()->childCount(), 1u);
  // A block laid closer than its own length (a forced one, 0.1 away) keeps the block scale.
  drawing().StartDraw({-0.9f, 3.0f, DrawLine::kPlaneZ}, true);
  ASSERT_EQ(blocks().size(), 2u);
  EXPECT_NEAR(blocks()[1]->localScale().x, 0.2f, 1e-6f);
}

TEST_F(DrawLineTest, BlocksNeedCreatedisFromThePreviousOne) {
  struct Case {
    float dx;
    size_t blocks;
  } cases[] = {{0.2499f, 1}, {0.25f, 2}};
  for (const Case& c : cases) {
    drawing().InitDraw();
    drawing().iscanDraw = true;
    lay({{-2.0f, 3.0f}, {-2.0f + c.dx, 3.0f}});
    EXPECT_EQ(blocks().size(), c.blocks) << "moved " << c.dx;
  }
}

TEST_F(DrawLineTest, FourBlockStrokeInterleavesBlocksAndJoins) {
  lay({{-2.0f, 3.0f}, {-1.7f, 3.1f}, {-1.4f, 3.3f}, {-1.1f, 3.2f}});
  std::vector<std::string> names;
  for (auto& c : drawing().LineList.back()->children()) names.push_back(c->name());
  EXPECT_EQ(names, (std::vector<std::string>{"meshcube", "meshcube", "contant", "meshcube", "contant", "meshcube",
                                             "contant"}));
}

TEST_F(DrawLineTest, PressingWhereNothingIsDrawableLaysNothingAndKeepsDrawingArmed) {
  drawWorld({{-3.0f, -3.0f}, {-3.3f, -3.0f}, {-3.6f, -3.0f}});  // the earth of the left platform
  EXPECT_TRUE(drawing().LineList.empty());
  EXPECT_TRUE(drawing().iscanDraw);
  EXPECT_EQ(car().vertical, 0);
}

TEST_F(DrawLineTest, ADragThatStartsOnAHudButtonNamesItOnceAndLaysNothing) {
  host::LogCapture log;
  PageGame* page = level::inGamePage();
  ASSERT_TRUE(page && page->m_pause);
  host::Node* button = page->m_pause->node();
  host::Vec2 at = host::ui::rectOf(*button).screenBox().center();
  input().pressPointer(at);
  for (int i = 0; i < 12; ++i) {
    at += host::Vec2(-3, -3);
    input().movePointer(at);
    frames(1);
  }
  input().releasePointer();
  nextFixedStep();
  EXPECT_EQ(log.count(button->name()), 1) << "said once per press, not once a frame";
  EXPECT_TRUE(drawing().LineList.empty());
}

TEST_F(DrawLineTest, StrokeAcrossTheGapIsOneBodyAndNothingIsLaidAfterTheRelease) {
  // From above the left platform over the gap to above the right one, dipping between the ground tops.
  std::vector<host::Vec2> path;
  for (float x = -2.0f; x <= 2.01f; x += 0.3f) path.push_back({x, 0.35f + (std::abs(x) < 1.2f ? -0.2f : 0.0f)});
  drawWorld(path);
  ASSERT_EQ(drawing().LineList.size(), 1u);
  size_t left = 0, right = 0;
  for (host::Node* b : blocks()) {
    if (b->position().x < -1.2f) ++left;
    if (b->position().x > 1.2f) ++right;
  }
  EXPECT_GT(left, 0u);
  EXPECT_GT(right, 0u);
  host::Node* stroke = drawing().LineList.back().get();
  EXPECT_EQ(stroke->childCount(), 2 * blocks().size() - 1) << "every block after the first is joined";
  EXPECT_FALSE(stroke->getComponent<host::physics::RigidBody>()->isKinematic());
  EXPECT_FALSE(drawing().iscanDraw);
  EXPECT_EQ(car().vertical, 1);

  const size_t laid = blocks().size();
  drawWorld({{-3.0f, 3.0f}, {-2.5f, 3.0f}, {-2.0f, 3.0f}});
  EXPECT_EQ(blocks().size(), laid);
  EXPECT_EQ(drawing().LineList.size(), 1u);
}

}  // namespace

namespace {

class DrawAcrossAWall : public LevelFixture {};

TEST_F(DrawAcrossAWall, StrokeEndsAtTheWallAndNothingIsJoinedThroughIt) {
  startLevel(1);  // a wall from x 2 to 3, 0.9 high: not drawable
  std::vector<host::Vec2> path;
  for (float x = 0.8f; x <= 3.5f; x += 0.3f) path.push_back({x, 0.6f});
  drawWorld(path, false);
  ASSERT_FALSE(blocks().empty());
  for (host::Node* b : blocks()) {
    // Each block covers the segment back to the one before it: none may reach into the wall or beyond it.
    EXPECT_LT(b->position().x, 2.0f) << "a block at or past the wall at x " << b->position().x;
  }
  EXPECT_TRUE(drawing().strokeEnded());
  EXPECT_EQ(drawing().LineList.back()->childCount(), 2 * blocks().size() - 1);
  // Over the car too: a stroke from in front of the car back across its body stops short of it.
  EXPECT_TRUE(drawing().segmentBlocked({-2.0f, 0.62f, DrawLine::kPlaneZ}, {-6.0f, 0.62f, DrawLine::kPlaneZ}));
  EXPECT_FALSE(drawing().segmentBlocked({-2.0f, 3.0f, DrawLine::kPlaneZ}, {2.0f, 3.0f, DrawLine::kPlaneZ}));
  input().releasePointer();
  nextFixedStep();
  EXPECT_FALSE(drawing().iscanDraw) << "the stroke laid before the wall is released";
}

}  // namespace
