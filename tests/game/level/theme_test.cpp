// The looks: one every ten levels, the built level and the scene dressed in its ten's look.
#include "game/level/LevelTheme.h"

#include "host/core/scene.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/mesh_renderer.h"
#include "level_fixture.h"

namespace {

// Checks the level-to-look table by itself, then starts real levels and compares what the scene
// shows with ThemeFor. Levels 10 and 11 sit on either side of a change of look, index 0 against
// index 1, and levels below 1 are expected to take look 0.
TEST(LevelThemes, OneLookEveryTenLevelsRoundAgainAfterTheFortieth) {
  const struct {
    int level, look;
  } cases[] = {{1, 0}, {10, 0}, {11, 1}, {20, 1}, {21, 2}, {30, 2}, {31, 3}, {40, 3}, {41, 0}, {0, 0}, {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(level::ThemeIndex(c.level), c.look) << "level " << c.level;
}

class Themes : public LevelFixture {
 protected:
  // The colours the built level's ground and the scenery's clouds show.
  void expectLook(int lv) {
    const level::Theme& t = level::ThemeFor(lv);
    std::vector<host::render::MeshRenderer*> renderers;
    gm().LeaveCreatePlace->getComponentsInChildren(renderers, true);
    int earth = 0;
    // rfind with position 0 matches only at the start of the name, so "Earth" followed by any
    // suffix still counts.
    for (host::render::MeshRenderer* r : renderers)
      if (r->material()->name().rfind("Earth", 0) == 0) {
        ++earth;
        EXPECT_EQ(r->material()->color(), t.earth) << "level " << lv << ": " << r->node()->name();
      }
    // Without this count, a level with no matching material would pass with no colour compared.
    EXPECT_GT(earth, 0);
    EXPECT_EQ(host::render::Camera::main()->backgroundColor(), t.sky) << "level " << lv;
    host::Node* cloud = nullptr;
    for (auto& root : host::engine().activeScene()->roots())
      if (root->name() == "Scenery") cloud = root->find("Cloud1");
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->activeSelf(), t.clouds) << "level " << lv;
  }
};

TEST_F(Themes, TheMeadowForTheFirstTenAndTheDesertWithoutCloudsForTheNext) {
  startLevel(10);
  expectLook(10);
  // Ends the first level by hand before the second starts; the framework still runs TearDown once
  // more after the body.
  TearDown();
  startLevel(11);
  expectLook(11);
  EXPECT_NE(level::ThemeFor(11).earth, level::ThemeFor(10).earth);
}

}  // namespace
