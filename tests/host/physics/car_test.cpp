// The toy car on its four wheels: drive and top speed, brakes, a stroke bridge and ramp, kinematic round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "demos/physics/playground.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/physics/wheel_collider.h"
#include "physics_fixture.h"

namespace host::physics {
namespace {

using testing::PhysicsTest;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class CarTest : public PhysicsTest {
 protected:
  // A long flat ground with its top at y = 0.
  void flatGround() { buildStaticBox("Ground", Vec3(90, -0.5f, 0), Vec3(200, 1, 10)); }
  ToyCar car(const Vec3& at) { return buildToyCar(ToyCarSettings{}, at); }
  Vec3 strokeCentre(Node* stroke) { return stroke->getComponent<RigidBody>()->worldCenterOfMass(); }
};

TEST_F(CarTest, DrivesAlongPlusXAndSettlesAtASteadyTopSpeed) {
  flatGround();
  ToyCar c = car(Vec3(0, 0.6f, 0));
  run(25);
  c.setMotorTorque(300);
  run(250);
  const float speedAt5s = c.rigidBody->velocity().x;
  run(250);
  const Vec3 v = c.rigidBody->velocity();
  EXPECT_NEAR(v.x, 4.97f, 0.05f);
  EXPECT_NEAR(v.x, speedAt5s, 0.01f);
  EXPECT_NEAR(c.body->position().y, 0.5f, 0.01f);  // 5 cm of sag under its weight
  EXPECT_LT(std::abs(c.body->position().z), 0.05f);
  for (WheelCollider* w : c.wheels) {
    EXPECT_TRUE(w->isGrounded());
    EXPECT_GT(w->rpm(), 150);  // rolling: 4.97 m/s on a 0.3 m wheel is about 158 rpm
  }
}

TEST_F(CarTest, BrakedCarCreepsLessThanACentimetreInFiveSecondsOnAFifteenDegreeSlope) {
  buildStaticBox("Slope", Vec3(0, -0.5f, 0), Vec3(40, 1, 10), Vec3(0, 0, 15));
  ToyCar c = car(Vec3(0, 0.8f, 0));
  c.setBrakeTorque(999999);
  run(50);
  const Vec3 parked = c.body->position();
  run(250);
  EXPECT_LT(glm::length(c.body->position() - parked), 0.01f);
  for (WheelCollider* w : c.wheels) EXPECT_TRUE(w->isGrounded());
}

TEST_F(CarTest, EveryBrakeTorqueStopsTheCarFromFullSpeedUnderThrottleWithoutJumping) {
  struct Case {
    float brake;
    bool stops;
  };
  for (const Case k : {Case{0, false}, Case{10000, true}, Case{999999, true}, Case{1e9f, true}}) {
    SCOPED_TRACE(k.brake);
    Engine e{EngineSettings{}, std::make_unique<SimulatedClock>(0.02)};
    e.add<PhysicsWorld>(loadPhysicsSettings(testing::projectSettingsPath()));
    buildStaticBox("Ground", Vec3(90, -0.5f, 0), Vec3(200, 1, 10));
    ToyCar c = buildToyCar(ToyCarSettings{}, Vec3(0, 0.6f, 0));
    c.setMotorTorque(300);
    for (int i = 0; i < 200; ++i) e.runFrame();
    c.setBrakeTorque(k.brake);  // the motor keeps pulling
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 150; ++i) {
      e.runFrame();
      ASSERT_TRUE(finite(c.body->position()) && finite(c.rigidBody->velocity()));
      lowest = std::min(lowest, c.body->position().y);
      highest = std::max(highest, c.body->position().y);
    }
    EXPECT_GT(lowest, 0.45f);
    EXPECT_LT(highest, 0.55f);
    if (k.stops)
      EXPECT_LT(glm::length(c.rigidBody->velocity()), 0.01f);
    else
      EXPECT_GT(c.rigidBody->velocity().x, 4.9f);
  }
}

TEST_F(CarTest, CrossesATwoMetreGapOverADynamicStrokeThatFeelsItsWeight) {
  buildStaticBox("Left", Vec3(-10.5f, -0.5f, 0), Vec3(19, 1, 10));  // ends at x = -1
  buildStaticBox("Right", Vec3(15.5f, -0.5f, 0), Vec3(29, 1, 10));  // starts at x = 1
  Node* stroke = buildStroke(strokeLine(Vec3(-2.9f, 0.05f, 0), Vec3(2.95f, 0.05f, 0), 0.15f), 3, Vec3(0.2f, 0.1f, 2),
                             layer("Line"));
  ASSERT_EQ(stroke->childCount(), 40u);
  releaseStroke(stroke);
  ToyCar c = car(Vec3(-8, 0.6f, 0));
  run(50);
  const float resting = strokeCentre(stroke).y;
  c.setMotorTorque(300);
  float strokeLowest = resting, carLowest = 1e9f;
  bool droveOnStroke = false;
  for (int i = 0; i < 300; ++i) {
    run(1);
    strokeLowest = std::min(strokeLowest, strokeCentre(stroke).y);
    carLowest = std::min(carLowest, c.body->position().y);
    for (WheelCollider* w : c.wheels) droveOnStroke |= w->groundNode() && w->groundNode()->parent() == stroke;
  }
  EXPECT_GT(c.body->position().x, 10);
  EXPECT_GT(carLowest, 0.4f);
  EXPECT_TRUE(droveOnStroke);
  // The wheels push the stroke down into its supports while the car is on it.
  EXPECT_LT(strokeLowest, resting - 0.0005f);
}

TEST_F(CarTest, ClimbsAThirtyDegreeStrokeRampOntoAPlatform) {
  buildStaticBox("Ground", Vec3(-8, -0.5f, 0), Vec3(24, 1, 10));
  buildStaticBox("Platform", Vec3(19, 0.75f, 0), Vec3(30, 1.5f, 10));                         // top at 1.5 from x = 4
  std::vector<Vec3> points = strokeLine(Vec3(1.385f, 0.05f, 0), Vec3(4.0f, 1.56f, 0), 0.2f);  // 30 degrees
  for (const Vec3& p : strokeLine(Vec3(4.2f, 1.56f, 0), Vec3(5.0f, 1.56f, 0), 0.2f)) points.push_back(p);
  releaseStroke(buildStroke(points, 3, Vec3(0.2f, 0.1f, 2), layer("Line")));
  ToyCar c = car(Vec3(-5, 0.6f, 0));
  run(50);
  c.setMotorTorque(300);
  run(300);
  EXPECT_GT(c.body->position().x, 10);
  EXPECT_NEAR(c.body->position().y, 2.0f, 0.02f);
}

TEST_F(CarTest, KinematicTeleportAndBackLeavesNoVelocityAndFreshWheels) {
  flatGround();
  ToyCar c = car(Vec3(0, 0.6f, 0));
  c.setMotorTorque(300);
  run(150);
  ASSERT_GT(c.rigidBody->velocity().x, 4);
  c.rigidBody->setKinematic(true);
  c.rigidBody->setUseGravity(false);
  c.body->setPosition(Vec3(2, 0.5f, 0));
  c.body->setEulerAngles(Vec3(0, 90, 0));
  run(3);
  EXPECT_EQ(c.body->position(), Vec3(2, 0.5f, 0));
  EXPECT_EQ(c.rigidBody->velocity(), Vec3(0));
  for (WheelCollider* w : c.wheels) {
    EXPECT_FALSE(w->isGrounded());
    EXPECT_EQ(w->rpm(), 0);
  }
  c.setMotorTorque(0);
  c.rigidBody->setKinematic(false);
  c.rigidBody->setUseGravity(true);
  EXPECT_EQ(c.rigidBody->velocity(), Vec3(0));
  EXPECT_EQ(c.rigidBody->angularVelocity(), Vec3(0));
  run(50);
  EXPECT_LT(glm::length(c.rigidBody->velocity()), 0.01f);
  EXPECT_NEAR(c.body->position().x, 2, 0.01f);
  for (WheelCollider* w : c.wheels) EXPECT_TRUE(w->isGrounded());
}

}  // namespace
}  // namespace host::physics
