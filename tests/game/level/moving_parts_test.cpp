// The moving parts as levels place them, on a real level (the ledge, level 1) with the game's own prefabs: the
// seesaw, the swinging gate, the drawbridge a stroke lowers, the path movers, the falling platform, the bouncy pad and
// the obstacle car that drives at the player's car.
#include "game/level/MovingParts.h"

#include <cmath>

#include "game/resources/LoadMgr.h"
#include "host/content/template.h"
#include "host/physics/collider.h"
#include "host/physics/hinge_joint.h"
#include "host/physics/layers.h"
#include "host/physics/rigid_body.h"
#include "level_fixture.h"
#include "tests/support/wait.h"

namespace {

class MovingParts : public LevelFixture {
 protected:
  /// A copy of the prefab `name` placed in the built level (the level is armed: it moves from now on).
  host::Node* place(const std::string& name, host::Vec3 at, host::Vec3 scale = host::Vec3(1), float turnZ = 0,
                    float turnY = 0) {
    std::shared_ptr<const host::content::Template> tmpl;
    bool done = false;
    LoadMgr::Instance()->LoadAsset(
        "Levels/Prefab/" + name,
        [&](LoadMgr::AssetRef a) {
          tmpl = std::dynamic_pointer_cast<const host::content::Template>(a);
          done = true;
        },
        true);
    inkway_test::runUntil([&] { frames(1); }, [&] { return done; });
    EXPECT_TRUE(tmpl) << name;
    if (!tmpl) return nullptr;
    host::Node* n = tmpl->instantiate(gm().LeaveCreatePlace->child(0));
    n->setLocalPosition(at);
    n->setLocalScale(scale);
    n->setLocalEulerAngles({0, turnY, turnZ});
    return n;
  }
  /// A loose 30 kg box, kept in the play plane.
  host::physics::RigidBody* weight(host::Vec3 at, float kg = 30) {
    host::Node* n = engine().createNode("Weight");
    n->setParent(gm().LeaveCreatePlace->child(0), false);
    n->setPosition(at);
    n->setLayer(host::physics::nameToLayer("Line"));
    auto* rb = n->addComponent<host::physics::RigidBody>();
    rb->setMass(kg);
    rb->setLinearFactor({1, 1, 0});
    rb->setAngularFactor({0, 0, 1});
    n->addComponent<host::physics::BoxCollider>()->setSize({0.5f, 0.5f, 2});
    return rb;
  }
  /// Releases a stroke out of the car's way (a tap far right): the car drives.
  void driveOff() { drawWorld({{5.2f, 3.0f}}); }
  host::Vec3 carAt() { return car().myrg->node()->position(); }
};

TEST_F(MovingParts, ASeesawTipsTowardsAWeightAndStopsAtItsLimit) {
  startLevel(1);
  host::Node* saw = place("Seesaw", {-1.5f, 1.5f, 6.5f}, {4, 0.2f, 2});
  auto* hinge = saw->getComponent<host::physics::HingeJoint>();
  ASSERT_TRUE(hinge);
  seconds(0.2);
  EXPECT_TRUE(hinge->attached());
  EXPECT_NEAR(hinge->angle(), 0, 1);
  weight({-0.1f, 2.2f, 6.5f});  // over the right end
  seconds(2);
  EXPECT_NEAR(hinge->angle(), -18, 1.5f);
  EXPECT_LT(glm::distance(saw->position(), host::Vec3(-1.5f, 1.5f, 6.5f)), 0.03f);
}

TEST_F(MovingParts, ASwingingGateRaisedToOneSideSwingsThroughTheWayAndBack) {
  startLevel(1);
  host::Node* gate = place(
      "SwingGate", {-1.5f + 1.2f * std::sin(glm::radians(50.0f)), 3.6f - 1.2f * std::cos(glm::radians(50.0f)), 6.5f},
      {0.3f, 2.4f, 2}, 50);
  auto* hinge = gate->getComponent<host::physics::HingeJoint>();
  float lowest = 1e9f, least = 1e9f;
  for (int i = 0; i < 120; ++i) {  // 2 s
    frames(1);
    lowest = std::min(lowest, gate->position().y);
    least = std::min(least, hinge->angle());
  }
  EXPECT_NEAR(hinge->worldPivot().y, 3.6f, 0.02f);
  EXPECT_NEAR(lowest, 3.6f - 1.2f, 0.05f) << "it hung straight down on its way";
  EXPECT_LT(least, -80) << "and swung up the other side";
}

TEST_F(MovingParts, ADrawbridgeStaysRaisedUntilAStrokeOnItLowersIt) {
  startLevel(1);
  // Pinned at x -2.5, y 0.2, raised 45 degrees.
  const float c = std::cos(glm::radians(45.0f)), s = std::sin(glm::radians(45.0f));
  host::Node* bridge = place("Drawbridge", {-2.5f + 1.5f * c, 0.2f + 1.5f * s, 6.5f}, {3, 0.25f, 2}, 45);
  auto* hinge = bridge->getComponent<host::physics::HingeJoint>();
  seconds(1.5);
  EXPECT_NEAR(hinge->angle(), 0, 2) << "its motor holds it up";
  // A stroke drawn along the raised deck, half a unit above it: it falls onto the deck.
  std::vector<host::Vec2> stroke;
  for (int i = 0; i <= 10; ++i) stroke.push_back({-2.3f + 0.25f * i * c, 1.0f + 0.25f * i * s});
  drawWorld(stroke);
  ASSERT_GE(blocks().size(), 8u);
  seconds(2.5);
  EXPECT_NEAR(hinge->angle(), -45, 3) << "the stroke's weight lowered it flat";
}

TEST(PathMoverPath, OutWaitBackWaitOnTheFixedStep) {
  PathMover m;
  m.points = {{2, 0, 0}, {2, 1, 0}};  // 3 long at 1 a second, 0.5 s waits: a period of 7 s
  m.speed = 1;
  m.pause = 0.5f;
  struct Case {
    double t;
    host::Vec3 at;
  } cases[] = {{-1, {0, 0, 0}},   {0, {0, 0, 0}},   {1, {1, 0, 0}},   {2.5, {2, 0.5f, 0}}, {3.2, {2, 1, 0}},
               {4, {2, 0.5f, 0}}, {5.5, {1, 0, 0}}, {6.8, {0, 0, 0}}, {8, {1, 0, 0}}};
  for (const Case& c : cases) {
    const host::Vec3 got = m.offsetAt(c.t);
    EXPECT_LT(glm::distance(got, c.at), 1e-4f) << "t " << c.t << ": " << got.x << ", " << got.y;
  }
  m.startDelay = 1;
  EXPECT_LT(glm::distance(m.offsetAt(1.5), host::Vec3(0.5f, 0, 0)), 1e-4f);
}

TEST_F(MovingParts, AnElevatorLiftsWhatStandsOnItAndASawRunsItsTrack) {
  startLevel(1);
  host::Node* lift = place("Elevator", {-1.0f, 0.15f, 6.5f}, {1.6f, 0.3f, 2});
  host::Node* track = place("SawTrack", {-1.5f, 2.5f, 6.5f});
  host::Node* blade = track->find("Saw");
  host::physics::RigidBody* box = weight({-1.0f, 0.6f, 6.5f}, 5);
  float furthest = -1e9f;
  while (lift->position().y < 0.15f + 2.5f - 1e-3f && gm().attemptStep() < 1000) {
    frames(1);
    furthest = std::max(furthest, blade->position().x);
  }
  EXPECT_NEAR(lift->position().y - 0.15f, 2.5f, 0.02f);
  EXPECT_NEAR(box->node()->position().y, lift->position().y + 0.15f + 0.25f, 0.1f) << "the box rode up on it";
  EXPECT_NEAR(furthest, -1.5f + 3, 0.05f) << "the blade went to the end of its rail";
}

TEST_F(MovingParts, AFallingPlatformFallsHalfASecondAfterTheCarDrivesOntoIt) {
  startLevel(1);
  // Flush with the ground in front of the car.
  host::Node* plat = place("FallingPlatform", {-2.0f, -0.15f, 6.5f}, {2, 0.3f, 2});
  auto* falling = plat->getComponent<FallingPlatform>();
  seconds(1);
  EXPECT_LT(falling->landedStep(), 0);
  driveOff();
  inkway_test::runUntil([&] { frames(1); }, [&] { return falling->landedStep() >= 0; });
  ASSERT_GE(falling->landedStep(), 0) << "the car drove onto it";
  const int64_t landed = falling->landedStep();
  while (gm().attemptStep() < landed + 24) frames(1);
  EXPECT_FALSE(falling->fallen());
  while (gm().attemptStep() < landed + 26) frames(1);
  EXPECT_TRUE(falling->fallen());
  seconds(0.5);
  EXPECT_LT(plat->position().y, -1) << "it fell";
}

TEST_F(MovingParts, ABouncyPadLaunchesTheCarThatDrivesOntoIt) {
  startLevel(1);
  place("BouncyPad", {-2.5f, -0.1f, 6.5f}, {1.2f, 0.3f, 2});
  const float ground = carAt().y;
  driveOff();
  float highest = ground;
  for (int i = 0; i < 150; ++i) {
    frames(1);
    highest = std::max(highest, carAt().y);
  }
  EXPECT_GT(highest - ground, 2.5f) << "launched at 8 m/s: about 3.3 up";
}

TEST_F(MovingParts, AnObstacleCarDrivesAtThePlayersCarAndTheCrashLosesTheLevel) {
  startLevel(1);
  host::Node* black = place("BlackCar", {0.5f, 0.62f, 6.5f}, host::Vec3(1), 0, 180);
  ASSERT_TRUE(black);
  seconds(0.6);
  driveOff();
  const float startX = black->find("Body")->position().x;
  inkway_test::runUntil([&] { frames(1); }, [&] { return !results.empty(); });
  EXPECT_LT(black->find("Body")->position().x, startX - 1) << "it drove towards the player's car";
  ASSERT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(gm().attempt().reason, "hazard");
}

}  // namespace
