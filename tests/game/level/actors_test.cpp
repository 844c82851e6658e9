// The camera rig, the map's ground probe and the actor base.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/level/Actor.h"
#include "game/level/MapMgr.h"
#include "host/core/engine.h"
#include "host/core/node.h"
#include "host/physics/collider.h"
#include "host/physics/world.h"
#include "host/render/camera.h"
#include "host/tween/tween.h"
#include "tests/support/quiet_log.h"

namespace {

class Counted : public Actor {
 public:
  void AddListenner() override { calls.push_back("add"); }
  void EnPeople() override { calls.push_back("en"); }
  void RemoveListenner() override { calls.push_back("remove"); }
  void DisPeople() override { calls.push_back("dis"); }
  std::vector<std::string> calls;
};

TEST(ActorTest, EachTransitionRunsItsHooksOnceInOrder) {
  host::Engine engine;
  auto* a = engine.createNode("Hero")->addComponent<Counted>();
  a->EnablePeople();
  a->EnablePeople();
  EXPECT_EQ(a->calls, (std::vector<std::string>{"add", "en"}));
  a->DisablePeople();
  a->DisablePeople();
  EXPECT_EQ(a->calls, (std::vector<std::string>{"add", "en", "remove", "dis"}));
}

TEST(ActorTest, DestroyingAnEnabledActorDisablesItOnce) {
  host::Engine engine;
  std::vector<std::string> seen;
  struct Watched : Counted {
    std::vector<std::string>* out = nullptr;
    void DisPeople() override { out->push_back("dis"); }
  };
  auto* a = engine.createNode("Hero")->addComponent<Watched>();
  a->out = &seen;
  a->EnablePeople();
  a->node()->destroy();
  engine.runFrame();
  EXPECT_EQ(seen, std::vector<std::string>{"dis"});
}

TEST(ActorTest, WaitAnimTimeCountsTheClipLessTheOffsetInGameTime) {
  host::Engine engine;
  auto* a = engine.createNode("Hero")->addComponent<Actor>();
  a->animationClips.push_back({"jump", {{0}, {1.0f}}, false});
  double calledAt = -1;
  a->WaitAnimTime(
      "jump", [&] { calledAt = engine.time().time; }, 0.2f);
  engine.time().timeScale = 0;
  engine.run(30);  // frozen time does not count
  EXPECT_LT(calledAt, 0);
  engine.time().timeScale = 1;
  engine.run(60);
  EXPECT_NEAR(calledAt, 0.8, 0.02);

  inkway_test::QuietLog log;
  int now = 0;
  a->WaitAnimTime(
      "fly", [&] { ++now; }, 0.2f);
  EXPECT_EQ(now, 1);
  EXPECT_TRUE(log.contains("没有动画"));
}

class Rig : public ::testing::Test {
 protected:
  Rig() {
    engine.add<host::tween::Tweens>();
    map = engine.createNode("Map");
    host::Node* rig = map->createChild("GameCamera");
    rig->createChild("Camera")->addComponent<host::render::Camera>();
    rig->createChild("StartCameraPos");
    rig->createChild("GameCameraPos");
    mgr = map->addComponent<MapMgr>();
    engine.runFrame();  // start: Init
  }
  host::Engine engine;
  host::Node* map;
  MapMgr* mgr;
};

TEST_F(Rig, StartBuildsTheRigAndSetCameraPosMovesByTheFraction) {
  CameraMgr* cam = mgr->gameCamera.get();
  ASSERT_NE(cam, nullptr);
  EXPECT_NE(cam->GetCamera(), nullptr);
  EXPECT_TRUE(cam->startCameraPos && cam->gameCameraPos);
  cam->SetCameraPos({10, 0, 0}, 0.5f);
  EXPECT_EQ(cam->node()->position(), host::Vec3(5, 0, 0));
  cam->SetCameraPos({10, 4, 0}, 1);
  EXPECT_EQ(cam->node()->position(), host::Vec3(10, 4, 0));
}

TEST_F(Rig, ASecondRotationStopsTheFirstWhereItIsAndTweensFromThere) {
  CameraMgr* cam = mgr->gameCamera.get();
  host::Node* lens = cam->GetCamera()->node();
  cam->SetLocalRotation({0, 90, 0}, 1);
  engine.run(30);
  const float halfway = lens->localEulerAngles().y;
  EXPECT_GT(halfway, 10);
  EXPECT_LT(halfway, 80);
  cam->SetLocalRotation({0, 0, 0}, 1);
  engine.runFrame();
  EXPECT_LE(lens->localEulerAngles().y, halfway + 0.01f);  // from where it stopped, not from 90
  engine.run(70);
  EXPECT_NEAR(lens->localEulerAngles().y, 0, 0.01);
  EXPECT_FALSE(cam->lastRotLocalTween.active());
}

TEST_F(Rig, TheGroundProbeHitsOnlyTheMaskedLayers) {
  engine.add<host::physics::PhysicsWorld>();
  host::Node* ground = engine.createNode("Ground");
  ground->addComponent<host::physics::BoxCollider>()->setSize({10, 1, 10});
  for (int layer : {0, 10, 5}) {
    ground->setLayer(layer);
    engine.runFrame();
    EXPECT_EQ(mgr->hitfix.node.get() == ground, layer != 5) << layer;
    if (layer != 5) {
      EXPECT_NEAR(mgr->hitfix.point.y, 0.5, 0.01);
    }
  }
}

}  // namespace
