// Trigger-enter and collision-enter: once per pair of colliders that starts touching, to both sides, by layer.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "demos/physics/playground.h"
#include "host/physics/collider.h"
#include "host/physics/detail/contact.h"
#include "host/physics/rigid_body.h"
#include "physics_fixture.h"

namespace host::physics {
namespace {

using testing::PhysicsTest;

struct Recorder : Component {
  std::vector<Weak<Component>> triggers;
  std::vector<Collision> collisions;
  void onTriggerEnter(Component& other) override { triggers.emplace_back(&other); }
  void onCollisionEnter(const Collision& c) override { collisions.push_back(c); }
};

class ContactTest : public PhysicsTest {
 protected:
  Node* ground = nullptr;
  Recorder* groundLog = nullptr;
  void SetUp() override {
    ground = buildStaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    groundLog = ground->addComponent<Recorder>();
  }
};

TEST_F(ContactTest, ALandingBoxReportsOneCollisionEnterToEachSide) {
  Node* box = engine.createNode("Box");
  box->setPosition(Vec3(0, 2, 0));
  box->addComponent<RigidBody>();
  auto* collider = box->addComponent<BoxCollider>();
  auto* log = box->addComponent<Recorder>();
  run(200);  // lands, bounces a little, rests
  ASSERT_EQ(log->collisions.size(), 1u);
  EXPECT_EQ(log->collisions[0].node.get(), ground);
  EXPECT_EQ(log->collisions[0].collider.get(), ground->getComponent<BoxCollider>());
  EXPECT_NEAR(log->collisions[0].normal.y, 1, 1e-3f);  // from the ground towards the box
  ASSERT_EQ(groundLog->collisions.size(), 1u);
  EXPECT_EQ(groundLog->collisions[0].collider.get(), collider);
  EXPECT_NEAR(groundLog->collisions[0].normal.y, -1, 1e-3f);
  EXPECT_TRUE(log->triggers.empty());
}

TEST_F(ContactTest, ATriggerReportsExactlyOneEnterPerEnteringCollider) {
  Node* zone = buildStaticBox("Zone", Vec3(0, 2, 0), Vec3(4, 2, 4));
  zone->getComponent<BoxCollider>()->setTrigger(true);
  auto* zoneLog = zone->addComponent<Recorder>();
  // A three-block stroke falls into the zone and comes to rest inside it on the ground below.
  Node* stroke = buildStroke(strokeLine(Vec3(-0.5f, 4, 0), Vec3(0.5f, 4, 0), 0.5f));
  std::vector<Recorder*> blockLogs;
  for (auto& b : stroke->children()) blockLogs.push_back(b->addComponent<Recorder>());
  releaseStroke(stroke);
  run(200);
  ASSERT_EQ(zoneLog->triggers.size(), 3u);
  std::set<Component*> entered;
  for (auto& w : zoneLog->triggers) entered.insert(w.get());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(entered.count(stroke->child(i)->getComponent<BoxCollider>()));
    ASSERT_EQ(blockLogs[i]->triggers.size(), 1u);
    EXPECT_EQ(blockLogs[i]->triggers[0].get(), zone->getComponent<BoxCollider>());
  }
  // The stroke fell through the trigger and landed on the ground: solid contacts are collisions, per block.
  EXPECT_EQ(groundLog->collisions.size(), 3u);
  EXPECT_TRUE(groundLog->triggers.empty());
}

TEST_F(ContactTest, AChildTriggerOfABodyReportsAsItsOwnCollider) {
  Node* body = engine.createNode("Car");
  body->setPosition(Vec3(-3, 2, 0));
  auto* rb = body->addComponent<RigidBody>();
  rb->setUseGravity(false);
  body->addComponent<BoxCollider>();
  auto* bodyLog = body->addComponent<Recorder>();
  Node* sensor = body->createChild("Sensor");
  sensor->setLocalPosition(Vec3(0, 1, 0));
  auto* sensorCollider = sensor->addComponent<BoxCollider>();
  sensorCollider->setTrigger(true);
  auto* sensorLog = sensor->addComponent<Recorder>();
  // Only the sensor's height meets the hazard.
  Node* hazard = buildStaticBox("Hazard", Vec3(0, 3.1f, 0), Vec3(1, 0.6f, 1));
  auto* hazardLog = hazard->addComponent<Recorder>();
  run(5);
  rb->setVelocity(Vec3(3, 0, 0));
  run(60);
  ASSERT_EQ(sensorLog->triggers.size(), 1u);
  EXPECT_EQ(sensorLog->triggers[0].get(), hazard->getComponent<BoxCollider>());
  ASSERT_EQ(hazardLog->triggers.size(), 1u);
  EXPECT_EQ(hazardLog->triggers[0].get(), sensorCollider);
  EXPECT_TRUE(bodyLog->triggers.empty());
  EXPECT_EQ(sensorCollider->attachedRigidBody(), rb);
}

TEST_F(ContactTest, LayersThatDoNotMeetPassThroughEachOtherSilently) {
  Node* box = engine.createNode("Box");
  box->setLayer(layer("createwall"));  // a drawing surface meets nothing
  box->setPosition(Vec3(0, 2, 0));
  box->addComponent<RigidBody>();
  box->addComponent<BoxCollider>();
  auto* log = box->addComponent<Recorder>();
  run(60);
  EXPECT_LT(box->position().y, -2);
  EXPECT_TRUE(log->collisions.empty());
  EXPECT_TRUE(groundLog->collisions.empty());
}

TEST_F(ContactTest, AKinematicBodyInAStaticTriggerReportsButNotAgainstStaticSolids) {
  Node* zone = buildStaticBox("Zone", Vec3(0, 0.5f, 0), Vec3(2, 1, 2));
  zone->getComponent<BoxCollider>()->setTrigger(true);
  auto* zoneLog = zone->addComponent<Recorder>();
  Node* placed = engine.createNode("Placed");
  placed->setPosition(Vec3(0, 0.4f, 0));  // inside the zone, sunk into the ground
  placed->addComponent<RigidBody>()->setKinematic(true);
  placed->addComponent<BoxCollider>();
  run(20);
  EXPECT_EQ(zoneLog->triggers.size(), 1u);
  EXPECT_TRUE(groundLog->collisions.empty());
}

}  // namespace
}  // namespace host::physics

// The set of touching pairs, through growth past many times its first room and a shrink after a long stroke is gone:
// every key inserted is found once, a key never inserted is not, and a cleared set holds nothing.
TEST(PairSet, KeepsEveryPairThroughGrowthAndClearing) {
  host::physics::detail::PairSet set;
  auto key = [](uint32_t a, uint32_t b) { return (uint64_t(a) << 32) | b; };
  for (int round = 0; round < 2; ++round) {
    for (uint32_t i = 1; i <= 5000; ++i) EXPECT_TRUE(set.insert(key(i, 7)));  // one collider against many
    for (uint32_t i = 1; i <= 5000; ++i) EXPECT_FALSE(set.insert(key(i, 7)));
    EXPECT_EQ(set.size(), 5000u);
    for (uint32_t i = 1; i <= 5000; ++i) ASSERT_TRUE(set.contains(key(i, 7))) << i;
    EXPECT_FALSE(set.contains(key(7, 1)));
    EXPECT_FALSE(set.contains(key(5001, 7)));
    set.clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(key(1, 7)));
    for (int shrink = 0; shrink < 4; ++shrink) set.clear();  // room given back while nothing touches
    EXPECT_TRUE(set.insert(key(3, 4)));
    EXPECT_TRUE(set.contains(key(3, 4)));
    EXPECT_FALSE(set.contains(key(1, 7)));
    set.clear();
  }
}
