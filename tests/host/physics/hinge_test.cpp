// Hinges: a seesaw tips under a weight within its limits about a pivot that stays put, a drawbridge's motor holds
// the deck up until a load heavier than its torque lowers it, a hinge held kinematic for a while joins the same
// pivot again, and two runs turn alike to the bit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "demos/physics/playground.h"
#include "host/physics/collider.h"
#include "host/physics/hinge_joint.h"
#include "host/physics/rigid_body.h"
#include "physics_fixture.h"

namespace host::physics {
namespace {

using testing::PhysicsTest;

// A plank 4 × 0.2 in the play plane of the current engine, pinned at `anchor` (node space), turning about z only.
HingeJoint* plank(const Vec3& at, const Vec3& anchor, float mass = 20) {
  Node* n = engine().createNode("Plank");
  n->setPosition(at);
  auto* rb = n->addComponent<RigidBody>();
  rb->setMass(mass);
  rb->setLinearFactor({1, 1, 0});
  rb->setAngularFactor({0, 0, 1});
  n->addComponent<BoxCollider>()->setSize({4, 0.2f, 1});
  auto* h = n->addComponent<HingeJoint>();
  h->anchor = anchor;
  return h;
}

RigidBody* box(const Vec3& at, float mass) {
  Node* n = engine().createNode("Load");
  n->setPosition(at);
  auto* rb = n->addComponent<RigidBody>();
  rb->setMass(mass);
  rb->setLinearFactor({1, 1, 0});
  rb->setAngularFactor({0, 0, 1});
  n->addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 1});
  return rb;
}

// A world of its own, one fixed step of 0.02 s a frame.
struct World {
  Engine engine{EngineSettings{}, std::make_unique<SimulatedClock>(0.02)};
  PhysicsWorld& world = engine.add<PhysicsWorld>(loadPhysicsSettings(testing::projectSettingsPath()));
  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine.runFrame();
  }
};

class HingeTest : public PhysicsTest {};

TEST_F(HingeTest, ASeesawTipsTowardsTheWeightWithinItsLimitsAboutAPivotThatStaysPut) {
  HingeJoint* h = plank({0, 2, 0}, {0, 0, 0});
  h->useLimits = true;
  h->lowerAngle = -15;
  h->upperAngle = 15;
  run(5);
  ASSERT_TRUE(h->attached());
  EXPECT_NEAR(h->angle(), 0, 0.5f) << "balanced, it stays level";
  box({1.5f, 2.5f, 0}, 30);  // on the right end
  run(150);
  EXPECT_NEAR(h->angle(), -15, 1.5f) << "the right end goes down to the limit";
  EXPECT_LT(glm::distance(h->node()->position(), Vec3(0, 2, 0)), 0.02f) << "the pivot holds the plank";
  EXPECT_NEAR(glm::distance(h->worldPivot(), Vec3(0, 2, 0)), 0, 1e-5f);
}

TEST(Hinge, ADrawbridgeHeldUpByItsMotorIsLoweredByALoadHeavierThanItsTorque) {
  // A deck pinned at its left end, held up at 30° by a motor of 400 N·m; it rests on its lower limit at 0°.
  struct Case {
    float load;  // kg at the deck's far end; 0: none
    float angle;
  } cases[] = {{0, 30}, {5, 30}, {60, 0}};
  for (const Case& c : cases) {
    World w;
    HingeJoint* h = plank({2, 1, 0}, {-2, 0, 0}, 10);
    h->useLimits = true;
    h->lowerAngle = 0;
    h->upperAngle = 30;
    h->motorSpeed = 40;
    h->motorTorque = 400;
    w.run(100);
    ASSERT_NEAR(h->angle(), 30, 1.5f) << "raised before any load";
    if (c.load > 0) box({3.2f, 3.0f, 0}, c.load);
    w.run(200);
    EXPECT_NEAR(h->angle(), c.angle, 1.5f) << c.load << " kg on the deck";
  }
}

TEST(Hinge, AHingeHeldKinematicJoinsTheSamePivotAgainAndTwoRunsTurnAlike) {
  auto play = [] {
    World w;
    HingeJoint* h = plank({0, 3, 0}, {-2, 0, 0});  // a gate swinging down from its left end
    std::vector<float> angles;
    w.run(20);
    auto* rb = h->node()->getComponent<RigidBody>();
    rb->setKinematic(true);  // held still, as a level is until it is armed
    w.run(5);
    EXPECT_FALSE(h->attached());
    rb->setKinematic(false);
    for (int i = 0; i < 120; ++i) {
      w.run(1);
      angles.push_back(h->angle());
    }
    EXPECT_LT(glm::distance(h->worldPivot(), Vec3(-2, 3, 0)), 1e-4f);
    // The plank's left end stays on the pivot.
    EXPECT_LT(glm::distance(h->node()->transformPoint({-2, 0, 0}), Vec3(-2, 3, 0)), 0.02f);
    return angles;
  };
  const std::vector<float> a = play(), b = play();
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  EXPECT_LT(a.back(), -30) << "it swung down";
}

}  // namespace
}  // namespace host::physics
