// The physics playground, headless: the stroke falls across the gap and the car crosses it and stops beyond.
#include <gtest/gtest.h>

#include "demos/physics/physics_demo.h"
#include "host/core/log.h"
#include "host/physics/rigid_body.h"
#include "physics_fixture.h"
#include "tests/support/quiet_log.h"

namespace host::physics {
namespace {

class PhysicsDemoTest : public testing::PhysicsTest {};

TEST_F(PhysicsDemoTest, TheCarCrossesTheGapOverTheDroppedStrokeAndStopsBeyondIt) {
  inkway_test::QuietLog log;
  const PhysicsDemo demo = buildPhysicsDemo(engine);
  float lowest = 1e9f;
  for (int i = 0; i < 400; ++i) {
    run(1);
    lowest = std::min(lowest, demo.car->position().y);
  }
  EXPECT_GT(demo.car->position().x, 9);
  EXPECT_GT(lowest, 0.4f);  // never dropped into the gap
  EXPECT_LT(glm::length(demo.car->getComponent<RigidBody>()->velocity()), 0.01f);
  const Vec3 stroke = demo.stroke->getComponent<RigidBody>()->worldCenterOfMass();
  EXPECT_NEAR(stroke.x, 0, 0.2f);  // still lying across the gap
  EXPECT_GT(stroke.y, 0);
  EXPECT_TRUE(log.contains("physics demo: car across, braking"));
}

}  // namespace
}  // namespace host::physics
