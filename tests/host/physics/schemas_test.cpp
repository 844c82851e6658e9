// Physics components written in a template: a car body with its wheels, on a layer named as the project names it.
#include <gtest/gtest.h>

#include "demos/physics/playground.h"
#include "host/content/template.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "host/physics/schemas.h"
#include "host/physics/wheel_collider.h"
#include "physics_fixture.h"

namespace host::physics {
namespace {

class SchemasTest : public testing::PhysicsTest {};

TEST_F(SchemasTest, ACarTemplateBuildsABodyOnItsWheelsOnTheNamedLayer) {
  registerSchemas(world.layers());
  std::string error;
  auto t = content::Template::fromSource(R"({"name": "Car", "children": [{"name": "Body", "layer": "Player",
      "position": [0, 1, 0], "rotation": [0, 90, 0],
      "components": [{"type": "RigidBody", "mass": 100, "isKinematic": false, "angularDamping": 0.05},
                     {"type": "BoxCollider", "size": [0.7, 0.35, 1.2]}],
      "children": [
        {"name": "Sensor", "layer": "Player", "position": [0, 0.4, 0],
         "components": [{"type": "BoxCollider", "size": [0.6, 0.2, 1.0], "isTrigger": true}]},
        {"name": "W0", "position": [-0.35, -0.1, 0.45], "components": [{"type": "WheelCollider", "radius": 0.3,
         "suspensionDistance": 0.15, "spring": 4900, "damper": 280, "brakeTorque": 999999}]},
        {"name": "W1", "position": [0.35, -0.1, 0.45], "components": [{"type": "WheelCollider", "brakeTorque": 999999}]},
        {"name": "W2", "position": [-0.35, -0.1, -0.45], "components": [{"type": "WheelCollider", "brakeTorque": 999999}]},
        {"name": "W3", "position": [0.35, -0.1, -0.45], "components": [{"type": "WheelCollider", "brakeTorque": 999999}]}
      ]}]})",
                                         "Levels/Prefab/Car", content::AssetKind::Template, error);
  ASSERT_TRUE(t) << error;
  buildStaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  Node* car = t->instantiate();
  Node* body = car->find("Body");
  run(100);
  EXPECT_EQ(body->layer(), layer("Player"));
  EXPECT_EQ(body->getComponent<RigidBody>()->mass(), 100);
  EXPECT_TRUE(car->find("Body/Sensor")->getComponent<BoxCollider>()->isTrigger());
  EXPECT_NEAR(body->position().y, 0.5f, 0.01f);  // standing on four sprung wheels
  for (const char* w : {"Body/W0", "Body/W1", "Body/W2", "Body/W3"}) {
    WheelCollider* wheel = car->find(w)->getComponent<WheelCollider>();
    EXPECT_TRUE(wheel->isGrounded()) << w;
    EXPECT_EQ(wheel->attachedRigidBody(), body->getComponent<RigidBody>());
  }
}

}  // namespace
}  // namespace host::physics
