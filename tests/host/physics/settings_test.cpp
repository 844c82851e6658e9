// Project settings: the game's layers, their matrix and the fixed step; bad settings are logged and safe.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/core/log.h"
#include "host/physics/collider.h"
#include "host/physics/rigid_body.h"
#include "physics_fixture.h"
#include "tests/support/quiet_log.h"

namespace host::physics {
namespace {

TEST(PhysicsSettings, TheProjectSettingsNameTheGameLayersAndWhatMeetsWhat) {
  const ProjectSettings project = loadProjectSettings(testing::projectSettingsPath());
  EXPECT_FLOAT_EQ(project.fixedDeltaTime, 0.02f);
  Engine engine{EngineSettings{.fixedDeltaTime = project.fixedDeltaTime}};
  PhysicsWorld& world = engine.add<PhysicsWorld>(project.physics);
  EXPECT_EQ(world.gravity(), Vec3(0, -9.81f, 0));
  const Layers& l = world.layers();
  std::set<int> seen;
  for (const char* name : {"Default", "GroundProbe", "createwall", "WinFlage", "FlageBlue", "StopWall", "Line",
                           "Player", "BlackCar", "BlueCar"}) {
    const int i = nameToLayer(name);
    EXPECT_GE(i, 0) << name;
    EXPECT_EQ(l.layerToName(i), name);
    seen.insert(i);
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(nameToLayer("NoSuchLayer"), -1);
  struct Pair {
    const char *a, *b;
    bool meet;
  };
  for (const Pair p :
       {Pair{"Player", "WinFlage", true}, Pair{"WinFlage", "Player", true}, Pair{"Line", "Player", true},
        Pair{"GroundProbe", "Line", true}, Pair{"createwall", "Line", false}, Pair{"createwall", "Default", false},
        Pair{"WinFlage", "Line", false}, Pair{"BlueCar", "FlageBlue", true}, Pair{"Player", "FlageBlue", false}})
    EXPECT_EQ(l.collides(nameToLayer(p.a), nameToLayer(p.b)), p.meet) << p.a << " / " << p.b;
}

TEST(PhysicsSettings, TheWorldStepsByTheEnginesFixedStep) {
  const ProjectSettings project = parseProjectSettings(R"({"fixedDeltaTime": 0.05})", "settings.json");
  // One frame of 0.05 s is one fixed step of the project's 0.05 s, physics included.
  Engine engine{EngineSettings{.fixedDeltaTime = project.fixedDeltaTime}, std::make_unique<SimulatedClock>(0.05)};
  engine.add<PhysicsWorld>(project.physics);
  Node* n = engine.createNode("Cube");
  n->setPosition(Vec3(0, 20, 0));
  auto* rb = n->addComponent<RigidBody>();
  n->addComponent<BoxCollider>();
  engine.runFrame();
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.05f, 1e-4f);
}

TEST(PhysicsSettings, BadSettingsAreLoggedAndKeepTheirDefaults) {
  struct Case {
    const char* json;
    const char* logged;
  };
  inkway_test::QuietLog quiet;
  for (const Case k : {Case{"not json", "not a JSON object"}, Case{R"({"fixedDeltaTime": -1})", "fixedDeltaTime"},
                       Case{R"({"physics": {"gravity": [0, "down", 0]}})", "physics.gravity"},
                       Case{R"({"physics": {"solverIterations": 0}})", "solverIterations"},
                       Case{R"({"physics": {"layers": {"40": "Deep"}}})", "layer \"40\""},
                       Case{R"({"physics": {"collides": {"Nowhere": ["Default"]}}})", "\"Nowhere\""},
                       Case{R"({"physics": {"groundProbeLayer": "Nowhere"}})", "groundProbeLayer"}}) {
    SCOPED_TRACE(k.json);
    LogCapture log;
    const ProjectSettings project = parseProjectSettings(k.json, "settings.json");
    const PhysicsSettings& s = project.physics;
    EXPECT_TRUE(log.contains(k.logged));
    EXPECT_TRUE(log.contains("settings.json"));
    EXPECT_FLOAT_EQ(project.fixedDeltaTime, 0.02f);
    EXPECT_EQ(s.gravity, Vec3(0, -9.81f, 0));
    EXPECT_EQ(s.solverIterations, 20);
    EXPECT_EQ(s.layers.nameToLayer("Default"), 0);
    EXPECT_EQ(s.layers.layerToName(40), "");
  }
  LogCapture log;
  const PhysicsSettings missing = loadPhysicsSettings("/nonexistent/ProjectSettings.json");
  EXPECT_TRUE(log.contains("cannot read project settings"));
  EXPECT_TRUE(missing.layers.collides(0, 0));
}

}  // namespace
}  // namespace host::physics
