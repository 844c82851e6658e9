#pragma once
// A headless engine stepping physics once per frame, with the project's own physics settings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/core/engine.h"
#include "host/physics/layers.h"
#include "host/physics/world.h"
#include "tests/support/build_paths.h"

namespace host::physics::testing {

inline std::string projectSettingsPath() {
  const char* dir = std::getenv("INKWAY_SOURCE_DIR");
  return std::string(dir ? dir : INKWAY_TEST_SOURCE_DIR) + "/content/build/ProjectSettings.json";
}

class PhysicsTest : public ::testing::Test {
 protected:
  // One frame is one fixed step of 0.02 s.
  Engine engine{EngineSettings{}, std::make_unique<SimulatedClock>(0.02)};
  PhysicsWorld& world = engine.add<PhysicsWorld>(loadPhysicsSettings(projectSettingsPath()));

  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine.runFrame();
  }
  int layer(std::string_view name) const { return world.layers().nameToLayer(name); }
};

}  // namespace host::physics::testing
