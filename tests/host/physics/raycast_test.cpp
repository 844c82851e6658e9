// Ray casts: the nearest hit within the mask, compound children, triggers, and the camera ray through a screen point.
#include <gtest/gtest.h>

#include "demos/physics/playground.h"
#include "host/core/camera_math.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "physics_fixture.h"

namespace host::physics {
namespace {

using testing::PhysicsTest;

class RaycastTest : public PhysicsTest {};

TEST_F(RaycastTest, ARayReturnsTheNearestHitOnTheLayersOfItsMask) {
  // Three walls across +z, on three layers.
  Node* walls[3] = {buildStaticBox("Near", Vec3(0, 0, 2), Vec3(4, 4, 0.2f), Vec3(0), layer("createwall")),
                    buildStaticBox("Middle", Vec3(0, 0, 4), Vec3(4, 4, 0.2f), Vec3(0), layer("WinFlage")),
                    buildStaticBox("Far", Vec3(0, 0, 6), Vec3(4, 4, 0.2f), Vec3(0), layer("Default"))};
  const Ray ray{Vec3(0, 0.5f, 0), Vec3(0, 0, 1)};
  struct Case {
    uint32_t mask;
    float maxDistance;
    Node* expected;
  };
  const Layers& l = world.layers();
  for (const Case k : {Case{kAllLayers, 100, walls[0]}, Case{l.mask({"WinFlage", "Default"}), 100, walls[1]},
                       Case{l.mask({"Default"}), 100, walls[2]}, Case{l.mask({"Default"}), 5, nullptr},
                       Case{l.mask({"Line"}), 100, nullptr}, Case{kAllLayers, 1.5f, nullptr}}) {
    SCOPED_TRACE(::testing::Message() << "mask " << k.mask << " within " << k.maxDistance);
    RaycastHit hit;
    const bool found = world.raycast(ray, k.maxDistance, k.mask, hit);
    ASSERT_EQ(found, k.expected != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.node.get(), k.expected);
    EXPECT_EQ(hit.collider.get(), k.expected->getComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.z, k.expected->position().z - 0.1f, 1e-3f);
    EXPECT_NEAR(hit.distance, hit.point.z, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  }
}

TEST_F(RaycastTest, ARayHitsTheBlockOfAStrokeItMeetsEvenInTheFrameTheBlockWasLaid) {
  Node* stroke =
      buildStroke(strokeLine(Vec3(0, 0, 6.5f), Vec3(1, 0, 6.5f), 0.25f), 3, Vec3(0.2f, 0.1f, 2), layer("Line"));
  run(1);
  Node* laid = addStrokeBlock(stroke, Vec3(1.25f, 0, 6.5f));
  for (size_t i : {1u, 3u}) {
    RaycastHit hit;
    ASSERT_TRUE(world.raycast(Ray{Vec3(stroke->child(i)->position().x, 0, 0), Vec3(0, 0, 1)}, hit));
    EXPECT_EQ(hit.node.get(), stroke->child(i));
  }
  RaycastHit hit;
  ASSERT_TRUE(world.raycast(Ray{Vec3(1.3f, 0, 0), Vec3(0, 0, 1)}, hit));
  EXPECT_EQ(hit.node.get(), laid);
  EXPECT_NEAR(hit.distance, 5.5f, 5e-3f);  // the front face of a 2 m deep block at z = 6.5
}

TEST_F(RaycastTest, ABlockOfAStrokeAtRestThatCodeMovesResizesOrPutsOnAnotherLayerIsHitAsItNowIs) {
  struct Case {
    const char* what;
    void (*change)(Node* block, int otherLayer);
    float distance;       // to the block's front face along +z, after the change
    bool hitOnLineLayer;  // still hit by a ray that sees only the stroke's layer
  };
  const Case cases[] = {
      {"moved 1 m back", [](Node* b, int) { b->setLocalPosition(b->localPosition() + Vec3(0, 0, 1)); }, 6.5f, true},
      {"collider made a quarter as deep",
       [](Node* b, int) { b->getComponent<BoxCollider>()->setSize(Vec3(1, 1, 0.25f)); }, 6.25f, true},
      {"put on another layer", [](Node* b, int other) { b->setLayer(other); }, 5.5f, false},
  };
  float y = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    y += 3;
    Node* stroke =
        buildStroke(strokeLine(Vec3(0, y, 6.5f), Vec3(2, y, 6.5f), 0.5f), 3, Vec3(0.5f, 0.1f, 2), layer("Line"));
    run(3);  // at rest: nothing below the stroke changes from frame to frame
    Node* block = stroke->child(2);
    const Ray ray{Vec3(block->position().x - 0.1f, y, 0), Vec3(0, 0, 1)};
    RaycastHit before;
    ASSERT_TRUE(world.raycast(ray, 100, world.layers().mask({"Line"}), before));
    ASSERT_EQ(before.node.get(), block);
    k.change(block, layer("Default"));
    run(1);
    RaycastHit hit;
    ASSERT_TRUE(world.raycast(ray, 100, kAllLayers, hit));
    EXPECT_EQ(hit.node.get(), block);
    EXPECT_NEAR(hit.distance, k.distance, 0.02f);  // thin boxes keep a small margin
    RaycastHit onLine;
    const bool seen = world.raycast(ray, 100, world.layers().mask({"Line"}), onLine) && onLine.node.get() == block;
    EXPECT_EQ(seen, k.hitOnLineLayer);
  }
}

TEST_F(RaycastTest, TriggersAreHitUnlessTheCastLeavesThemOut) {
  Node* flag = buildStaticBox("Flag", Vec3(0, 0, 3), Vec3(1, 1, 1), Vec3(0), layer("WinFlage"));
  flag->getComponent<BoxCollider>()->setTrigger(true);
  Node* wall = buildStaticBox("Wall", Vec3(0, 0, 6), Vec3(1, 1, 1));
  RaycastHit hit;
  ASSERT_TRUE(world.raycast(Ray{Vec3(0), Vec3(0, 0, 1)}, 100, kAllLayers, hit));
  EXPECT_EQ(hit.node.get(), flag);
  ASSERT_TRUE(world.raycast(Ray{Vec3(0), Vec3(0, 0, 1)}, 100, kAllLayers, hit, /*hitTriggers=*/false));
  EXPECT_EQ(hit.node.get(), wall);
}

TEST_F(RaycastTest, TheCameraRayThroughAScreenPointHitsWhatIsDrawnThere) {
  const CameraLens lens{60, 750.0f / 1334.0f, 0.3f, 1000};
  const Vec3 camera(0, 2, -10);
  const Quat turn = eulerToQuat(Vec3(10, 0, 0));  // looking slightly down
  Node* target = buildStaticBox("Target", Vec3(1.5f, 1, 6.5f), Vec3(0.5f, 0.5f, 0.5f), Vec3(0), layer("createwall"));
  buildStaticBox("Wall", Vec3(0, 0, 8), Vec3(20, 20, 0.2f), Vec3(0), layer("createwall"));
  const Vec2 screen(750, 1334);
  const Vec3 onScreen = worldToScreenPoint(camera, turn, lens, target->position(), screen);
  RaycastHit hit;
  ASSERT_TRUE(world.raycast(screenPointToRay(camera, turn, lens, Vec2(onScreen), screen), hit));
  EXPECT_EQ(hit.node.get(), target);
  // A point beside it meets the wall behind.
  ASSERT_TRUE(world.raycast(screenPointToRay(camera, turn, lens, Vec2(onScreen) + Vec2(100, 0), screen), hit));
  EXPECT_NE(hit.node.get(), target);
}

}  // namespace
}  // namespace host::physics
