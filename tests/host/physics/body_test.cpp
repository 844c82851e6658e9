// Rigid bodies: falling and landing, kinematic following, teleports, switches, compounds and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "demos/physics/playground.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"
#include "physics_fixture.h"
#include "tests/support/quiet_log.h"

namespace host::physics {
namespace {

using testing::PhysicsTest;

class BodyTest : public PhysicsTest {
 protected:
  void SetUp() override { buildStaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40)); }
  // A 1 m dynamic cube.
  RigidBody* cube(const Vec3& at, float mass = 1) {
    Node* n = engine.createNode("Cube");
    n->setPosition(at);
    auto* rb = n->addComponent<RigidBody>();
    rb->setMass(mass);
    n->addComponent<BoxCollider>();
    return rb;
  }
};

TEST_F(BodyTest, AFallingCubeLandsOnTheGroundAndMovesItsNode) {
  RigidBody* rb = cube(Vec3(0, 3, 0));
  run(100);
  EXPECT_NEAR(rb->node()->position().y, 0.5f, 0.01f);
  EXPECT_LT(glm::length(rb->velocity()), 0.01f);
  EXPECT_TRUE(rb->simulating());
}

TEST_F(BodyTest, AColliderAddedBeforeItsRigidBodyOrBelowItLaterJoinsTheBody) {
  Node* n = engine.createNode("Body");
  n->setPosition(Vec3(0, 3, 0));
  auto* own = n->addComponent<BoxCollider>();
  auto* rb = n->addComponent<RigidBody>();
  run(1);
  Node* child = n->createChild("Child");
  child->setLocalPosition(Vec3(1, 0, 0));
  auto* late = child->addComponent<BoxCollider>();
  run(100);
  EXPECT_EQ(own->attachedRigidBody(), rb);
  EXPECT_EQ(late->attachedRigidBody(), rb);
  // Two cubes side by side rest flat: both bottoms on the ground.
  EXPECT_NEAR(n->position().y, 0.5f, 0.01f);
  EXPECT_NEAR(child->position().y, 0.5f, 0.01f);
}

TEST_F(BodyTest, AKinematicBodyFollowsItsNodeReadsZeroVelocityAndPushesDynamicBodies) {
  RigidBody* pusher = cube(Vec3(-3, 0.5f, 0));
  pusher->setKinematic(true);
  RigidBody* pushed = cube(Vec3(0, 0.5f, 0));
  run(5);
  for (int i = 0; i < 100; ++i) {
    pusher->node()->setPosition(pusher->node()->position() + Vec3(0.04f, 0, 0));
    run(1);
    EXPECT_EQ(pusher->velocity(), Vec3(0));
  }
  EXPECT_NEAR(pusher->node()->position().x, 1, 1e-4f);
  EXPECT_GT(pushed->node()->position().x, 1.8f);
}

TEST_F(BodyTest, TeleportingADynamicBodyLeavesNoVelocityButAVelocitySetAfterwardsHolds) {
  RigidBody* rb = cube(Vec3(0, 20, 0));
  run(30);
  ASSERT_LT(rb->velocity().y, -5);
  rb->node()->setPosition(Vec3(0, 20, 0));
  run(1);
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-4f);  // one step of gravity, nothing of the fall before

  rb->node()->setPosition(Vec3(5, 20, 0));
  rb->setVelocity(Vec3(1, 0, 0));
  run(1);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-4f);
  EXPECT_NEAR(rb->node()->position().x, 5.02f, 1e-4f);
}

TEST_F(BodyTest, GravityAndKinematicSwitchesWorkBothWaysAtAnyTime) {
  RigidBody* rb = cube(Vec3(0, 30, 0));
  run(10);
  rb->setUseGravity(false);
  const Vec3 v = rb->velocity();
  run(10);
  EXPECT_NEAR(rb->velocity().y, v.y, 1e-4f);
  rb->setUseGravity(true);
  run(10);
  EXPECT_NEAR(rb->velocity().y, v.y - 9.81f * 0.2f, 1e-3f);

  rb->setKinematic(true);
  const Vec3 held = rb->node()->position();
  run(10);
  EXPECT_EQ(rb->node()->position(), held);
  rb->setKinematic(false);
  EXPECT_EQ(rb->velocity(), Vec3(0));  // starts at rest
  run(10);
  EXPECT_LT(rb->node()->position().y, held.y);
}

TEST_F(BodyTest, HidingABodyTakesItOutOfTheSimulationAndShowingItPutsItBack) {
  RigidBody* rb = cube(Vec3(0, 10, 0));
  run(5);
  rb->node()->setActive(false);
  const Vec3 hidden = rb->node()->position();
  run(10);
  EXPECT_FALSE(rb->simulating());
  EXPECT_EQ(rb->node()->position(), hidden);
  rb->node()->setActive(true);
  run(10);
  EXPECT_TRUE(rb->simulating());
  EXPECT_LT(rb->node()->position().y, hidden.y);
}

TEST_F(BodyTest, AHundredBlockCompoundLandsAndComesToRestAsOneBody) {
  std::vector<Vec3> points;
  for (int i = 0; i < 100; ++i) points.push_back(Vec3(-5 + 0.1f * i, 1.5f + 0.4f * std::sin(i * 0.2f), 0));
  Node* stroke = buildStroke(points, 3);
  releaseStroke(stroke);
  auto shape = [&] {
    std::vector<float> d;
    for (size_t i = 1; i < stroke->childCount(); ++i)
      d.push_back(glm::length(stroke->child(i)->position() - stroke->child(0)->position()));
    return d;
  };
  const std::vector<float> before = shape();
  run(250);
  RigidBody* rb = stroke->getComponent<RigidBody>();
  EXPECT_LT(glm::length(rb->velocity()), 0.01f);
  EXPECT_LT(glm::length(rb->angularVelocity()), 0.01f);
  float lowest = 1e9f;
  for (auto& b : stroke->children()) lowest = std::min(lowest, b->position().y);
  EXPECT_GT(lowest, 0.0f);
  EXPECT_LT(lowest, 0.2f);
  const std::vector<float> after = shape();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-4f);
}

TEST_F(BodyTest, AStrokeGrownBlockByBlockWhileKinematicTurnsAboutItsCentreOfMassWhenReleased) {
  world.setGravity(Vec3(0));
  Node* stroke = buildStroke({}, 3);
  // An L far from the stroke's origin: a long arm along x, a short one up.
  std::vector<Vec3> points = strokeLine(Vec3(4, 5, 6.5f), Vec3(8, 5, 6.5f), 0.25f);
  for (const Vec3& p : strokeLine(Vec3(8, 5.25f, 6.5f), Vec3(8, 6, 6.5f), 0.25f)) points.push_back(p);
  for (const Vec3& p : points) {
    addStrokeBlock(stroke, p);
    run(1);
    EXPECT_EQ(stroke->position(), Vec3(0));
  }
  releaseStroke(stroke);
  RigidBody* rb = stroke->getComponent<RigidBody>();
  const Vec3 centre = rb->worldCenterOfMass();
  EXPECT_GT(centre.x, 6);
  EXPECT_LT(centre.x, 8);
  rb->setDamping(0, 0);
  rb->setAngularVelocity(Vec3(0, 0, 2));
  run(50);
  EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - centre), 0, 1e-3f);
  EXPECT_NEAR(rb->angularVelocity().z, 2, 1e-3f);
  EXPECT_GT(glm::length(stroke->position()), 1);  // the node's origin swings round the centre
}

TEST_F(BodyTest, NothingNonFiniteOrOutOfTheWorldReachesBullet) {
  // Each hostile block joins a falling stroke as a player's would: refused with one line, the stroke falls on.
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  } cases[] = {
      {"a NaN turn (a join of no length)", Vec3(1, 2, 0), Quat(nan, nan, nan, nan), Vec3(1)},
      {"a NaN position", Vec3(nan, 2, 0), Quat(1, 0, 0, 0), Vec3(1)},
      {"1e20 away", Vec3(1e20f, 2, 0), Quat(1, 0, 0, 0), Vec3(1)},
      {"an endless length", Vec3(1, 2, 0), Quat(1, 0, 0, 0), Vec3(inf, 1, 1)},
      {"a length of 1e20", Vec3(1, 2, 0), Quat(1, 0, 0, 0), Vec3(1e20f, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inkway_test::QuietLog log;
    Node* stroke = buildStroke(strokeLine(Vec3(-1, 2, 0), Vec3(0, 2, 0), 0.25f));
    releaseStroke(stroke);
    run(1);
    Node* bad = stroke->createChild("Bad");
    bad->setPosition(c.position);
    bad->setRotation(c.rotation);
    bad->setLocalScale(c.scale);
    auto* box = bad->addComponent<BoxCollider>();
    // A standalone one too, a static body of its own.
    Node* alone = engine.createNode("Alone");
    alone->setPosition(c.position);
    alone->setRotation(c.rotation);
    alone->setLocalScale(c.scale);
    auto* own = alone->addComponent<BoxCollider>();
    run(60);  // Bullet's trees are rebuilt as the stroke falls: a NaN there frees memory it does not own
    EXPECT_EQ(box->attachedRigidBody(), nullptr);
    EXPECT_EQ(own->attachedRigidBody(), nullptr);
    EXPECT_EQ(log.count("is left out"), 2);
    RigidBody* rb = stroke->getComponent<RigidBody>();
    EXPECT_LT(rb->node()->position().y, 0.5f) << "the stroke fell on";
    stroke->destroy();
    alone->destroy();
    run(1);
  }
  RigidBody* rb = cube(Vec3(0, 3, 0));
  inkway_test::QuietLog log;
  rb->setVelocity(Vec3(std::nanf(""), 0, 0));
  rb->setAngularVelocity(Vec3(0, 1e30f, 0));
  rb->addForce(Vec3(0, 0, std::numeric_limits<float>::infinity()));
  run(1);
  EXPECT_EQ(log.count("; refused"), 3);
  EXPECT_TRUE(std::isfinite(rb->velocity().y));
}

std::vector<float> runScene() {
  Engine engine{EngineSettings{}, std::make_unique<SimulatedClock>(0.02)};
  engine.add<PhysicsWorld>(loadPhysicsSettings(testing::projectSettingsPath()));
  buildStaticBox("Left", Vec3(-10.5f, -0.5f, 0), Vec3(19, 1, 10));
  buildStaticBox("Right", Vec3(15.5f, -0.5f, 0), Vec3(29, 1, 10));
  Node* stroke = buildStroke(strokeLine(Vec3(-3, 1.0f, 0), Vec3(3, 0.5f, 0), 0.15f));
  ToyCar car = buildToyCar(ToyCarSettings{}, Vec3(-8, 0.6f, 0));
  std::vector<float> out;
  for (int i = 0; i < 250; ++i) {
    if (i == 10) releaseStroke(stroke);
    if (i == 40) car.setMotorTorque(300);
    engine.runFrame();
    for (Node* n : {car.body, stroke})
      for (float f : {n->position().x, n->position().y, n->position().z, n->rotation().x, n->rotation().w})
        out.push_back(f);
  }
  return out;
}

TEST(PhysicsDeterminism, TheSameInputTwiceGivesBitIdenticalPositions) {
  const std::vector<float> a = runScene(), b = runScene();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST(PhysicsLifetime, ComponentsOutlivingTheirWorldAreHarmless) {
  Engine engine{EngineSettings{}, std::make_unique<SimulatedClock>(0.02)};
  PhysicsWorld& world = engine.add<PhysicsWorld>();
  ToyCar car = buildToyCar(ToyCarSettings{}, Vec3(0, 1, 0));
  buildStaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
  engine.runFrame();
  engine.destroySystem(&world);
  car.setMotorTorque(300);
  car.rigidBody->setKinematic(true);
  EXPECT_FALSE(car.rigidBody->simulating());
  engine.runFrame();
  engine.destroyImmediate(car.root);
}

}  // namespace
}  // namespace host::physics
