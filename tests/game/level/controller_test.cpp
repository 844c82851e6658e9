// The level controller and the cars on real levels from the built packs: building, the guide path's preference,
// wins and losses and their result pages, the stall rule.
#include "game/flow/PlayerDataMgr.h"
#include "game/level/CarTriggers.h"
#include "game/level/GuidePath.h"
#include "game/level/LevelCommon.h"
#include "game/resources/ABMgr.h"
#include "game/resources/ConstantDataMgr.h"
#include "game/ui/PageGame.h"
#include "host/physics/collider.h"
#include "host/ui/text.h"
#include "level_fixture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/quiet_log.h"
#include "tests/support/wait.h"

namespace {

class LevelController : public LevelFixture {
 protected:
  host::Node* levelNode(const char* path) { return gm().LeaveCreatePlace->child(0)->find(path); }
};

TEST_F(LevelController, GuidePathShowsOnlyWhenItsTipPreferenceIsLowerCaseTrue) {
  struct Case {
    const char* value;
    bool shown;
  } cases[] = {{"True", false}, {"true", true}, {"", false}};
  for (const Case& c : cases) {
    startLevel(5, {{"Tips_5", c.value}});
    EXPECT_EQ(gm().Tips->activeSelf(), c.shown) << "Tips_5 = " << c.value;
    TearDown();
  }
}

TEST_F(LevelController, LevelZeroBuildsTheHighestLevelReached) {
  startLevel(1);
  PlayerDataMgr::Instance()->playerData->allLevel = 18;
  gm().destroyallLineandLeave();
  drawing().InitDraw();
  frames(1);
  gm().LoadLevelPrefab(nullptr, 0);
  inkway_test::runUntil([&] { frames(1); }, [&] { return armed(); });
  EXPECT_EQ(gm().LeaveCreatePlace->child(0)->name(), "Level18");
  EXPECT_EQ(PlayerDataMgr::Instance()->GetCurLv(), 18);
  EXPECT_TRUE(levelNode("Hostage"));
}

TEST_F(LevelController, TwoCarLevelWinsOnTheSecondArrivalOnly) {
  host::LogCapture log;
  startLevel(8);  // the first two-car level
  EXPECT_EQ(gm().wintime, 2);
  gm().win(levelNode("FlageBlue"), true);
  seconds(1.5);
  EXPECT_TRUE(log.contains("2胜利1True"));
  EXPECT_TRUE(results.empty());
  gm().win(levelNode("WinFlage"), false);
  EXPECT_TRUE(log.contains("2胜利2False"));
  EXPECT_TRUE(log.contains("赢了！"));
  seconds(1.2);
  EXPECT_EQ(results, std::vector<bool>{true});
  // The blue car stalling against the end wall after the win is not a loss.
  gm().Faill(true);
  seconds(2);
  EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(LevelController, HazardAfterTheFlagChangesNothingAndLogsNothing) {
  host::LogCapture log;
  startLevel(5);  // the first gap, spikes at the bottom of its pit
  auto* trigger = car().node()->child(0)->find("Trigger")->getComponent<CarDieTrigger>();
  auto* flag = levelNode("WinFlage")->getComponent<host::physics::Collider>();
  auto* spikes = levelNode("PitSpikes")->getComponent<host::physics::Collider>();
  trigger->onTriggerEnter(*flag);
  trigger->onTriggerEnter(*spikes);
  EXPECT_FALSE(log.contains("死了！"));
  EXPECT_FALSE(log.contains("输了！进来"));
  seconds(2);
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_TRUE(car().node()->child(0)->activeSelf()) << "the car that finished does not explode";
}

TEST_F(LevelController, TwoLossesInOneAttemptGiveOneResultPage) {
  host::LogCapture log;
  startLevel(18);  // the first hostage level
  seconds(0.6);   // past the car's brake release
  auto* hostage = levelNode("Hostage")->getComponent<HostageTrigger>();
  auto* stroke = car().node()->child(0)->getComponent<host::physics::Collider>();
  hostage->onTriggerEnter(*stroke);
  gm().Faill(false);
  EXPECT_EQ(log.count("输了！进来False"), 1);
  seconds(1);
  EXPECT_FALSE(levelNode("Hostage")->activeSelf()) << "the hostage goes 0.85 s after its death";
  seconds(1);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(car().wheelCollider[0]->brakeTorque, CarBrake::Held);
}

TEST_F(LevelController, StillCarIsLostAtItsSeventyFifthStepARockingOneAfterThreeSecondsAndADrivingOneNever) {
  struct Case {
    const char* what;
    float stepMove;  // how far the body moves each physics step
    int rockSteps;   // 0: always forward; else it turns back every so many steps (rocking in place)
    int lostAtStep;  // 0: never within 500 steps
  } cases[] = {
      {"standing still", 0, 0, 75},
      {"creeping (0.055 m/s)", 0.0011f, 0, 151},  // 0.001 itself is not representable as a step at x = -4.3
      {"rocking 0.2 each way", 0.02f, 10, 151},
      {"driving slowly (0.5 m/s)", 0.01f, 0, 0},
  };
  for (const Case& c : cases) {
    startLevel(2);
    host::LogCapture log;
    host::Node* body = car().node()->child(0);
    car().myrg->setKinematic(true);  // held where the test puts it
    drawing().iscanDraw = false;
    car().Drawend();
    int lostAt = 0;
    float dir = 1;
    for (int step = 1; step <= 500 && !lostAt; ++step) {
      if (c.rockSteps && step % c.rockSteps == 0) dir = -dir;
      body->setLocalPosition(body->localPosition() + host::Vec3(dir * c.stepMove, 0, 0));
      car().fixedUpdate();
      if (log.contains("输了！进来False")) lostAt = step;
    }
    EXPECT_EQ(lostAt, c.lostAtStep) << c.what;
    TearDown();
  }
}

TEST_F(LevelController, TheCarDoesNotClimbAStepTallerThanItsWheelsAndClearanceWithoutARamp) {
  // Level 1's wall is 0.9 high from x 2; the car's wheel radius (0.3) and clearance (about 0.33) are less. A short
  // dash before the step makes no ramp: the car must not rear up on its rear wheels against the step and climb it.
  const float heights[] = {0.2f, 0.55f};
  for (float y : heights) {
    startLevel(1);
    drawWorld({{1.0f, y}, {1.25f, y}, {1.5f, y}, {1.75f, y}, {2.0f, y}});
    for (int i = 0; i < 60 * 35 && gm().attempt().outcome.empty(); ++i) frames(1);
    EXPECT_EQ(gm().attempt().outcome, "lost") << "a 1 m dash at y " << y;
    TearDown();
  }
}

TEST_F(LevelController, CleanUpRemovesTheLevelAndTheStrokeAndPlacesTheCarAgain) {
  startLevel(1);
  drawWorld({{-2.0f, 0.35f}, {-1.6f, 0.35f}, {-1.2f, 0.35f}});
  ASSERT_EQ(gm().CreateLinePlace->childCount(), 1u);
  seconds(0.5);
  gm().destroyallLineandLeave();
  drawing().InitDraw();
  frames(1);
  EXPECT_EQ(gm().CreateLinePlace->childCount(), 0u);
  EXPECT_EQ(gm().LeaveCreatePlace->childCount(), 0u);
  EXPECT_TRUE(car().myrg->isKinematic());
  EXPECT_NEAR(glm::distance(car().node()->child(0)->position(), gm().carinitpos), 0, 1e-4f);
}

}  // namespace

namespace {

class InGamePage : public LevelFixture {};

TEST_F(InGamePage, ShowsTheLevelAndStaminaAndRestartSpendsAPointAndRebuildsTheLevel) {
  startLevel(3);
  PageGame* page = level::inGamePage();
  ASSERT_TRUE(page && page->isOpen);
  EXPECT_EQ(page->m_lv_count->text(), "3");
  const std::string before = page->m_power_count->text();
  EXPECT_EQ(before, PageGame::StaminaText(false, PlayerDataMgr::Instance()->playerData->strengthdata.nowstrength,
                                          ConstantDataMgr::palyEnergyMax));

  seconds(0.6);
  page->Restart();
  inkway_test::runUntil([&] { frames(1); }, [&] { return armed(); });
  ASSERT_TRUE(armed());
  EXPECT_NE(page->m_power_count->text(), before) << "a restart costs a stamina point; before: " << before;
  seconds(1.2);
  EXPECT_EQ(car().wheelCollider[0]->brakeTorque, CarBrake::Released);
  EXPECT_FALSE(car().myrg->isKinematic());
  EXPECT_EQ(gm().LeaveCreatePlace->childCount(), 1u);
}

TEST(InGamePageText, StaminaReadsNineNineNineWhileUnlimited) {
  EXPECT_EQ(PageGame::StaminaText(true, 2, 5), "999");
  EXPECT_EQ(PageGame::StaminaText(false, 3, 5), "3/5");
}

}  // namespace

namespace {

class PlayerCar : public LevelFixture {};

TEST_F(PlayerCar, KeyboardThrottleDrivesBeforeTheReleaseAndATouchScreenDoesNot) {
  startLevel(1);
  car().fixedUpdate();
  EXPECT_EQ(car().wheelCollider[0]->motorTorque, 0) << "no keys, no gamepad: the car waits for the stroke";
  input().setAxisOverride("Vertical", 1);
  car().fixedUpdate();
  for (auto& w : car().wheelCollider) EXPECT_EQ(w->motorTorque, 300);
  input().clearAxisOverride("Vertical");
}

TEST_F(PlayerCar, PlacingACarWhoseBodyIsGoneDoesNothing) {
  startLevel(1);
  car().node()->child(0)->destroy();
  frames(1);
  EXPECT_FALSE(car().myrg);
  car().Initcar();
  car().onLevelLoded();
  drawing().InitDraw();
  frames(40);
  EXPECT_EQ(car().vertical, 0);
}

// A guide path with points far outside any level (±1e30) lays a bounded number of dashes and resampled points,
// with an error, instead of laying dots for ever.
TEST_F(LevelController, AGuidePathAcrossTheWorldIsCutInsteadOfLayingDotsForEver) {
  startLevel(1);
  inkway_test::QuietLog log;
  host::Node* n = host::engine().createNode("FarGuide");
  auto* guide = n->addComponent<GuidePath>();
  guide->points = {{-1e30f, 0, 0}, {1e30f, 0, 0}, {1e30f, 1e30f, 0}};
  guide->onCreated();
  EXPECT_LE(n->childCount(), GuidePath::kMostDashes);
  EXPECT_TRUE(log.contains("guide path on FarGuide"));
  EXPECT_LE(guide->resampled(0.3f).size(), GuidePath::kMostPoints + 1);
  guide->dash = 0;
  guide->gap = 0;
  guide->onCreated();  // nothing to step by: no dashes, no endless loop
  EXPECT_TRUE(log.contains("dash and gap must be above 0"));
}

// Installing the built packs never writes through a link: a link where a pack or a folder goes is replaced by the
// real thing, and the user's file and folder it pointed at are left as they were.
TEST(InstallBuiltPacks, ALinkInThePackFolderIsReplacedNotWrittenThrough) {
  namespace fs = std::filesystem;
  inkway_test::TempDir root;
  ApplicationOptions options;
  options.frontend.headless = true;
  options.dataDir = root / "data";
  fs::create_directories(options.dataDir);
  auto app = Application::create(options);
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(levelplay::BootNow());  // the flow controller holds the build settings of the pack folder
  ABMgr::Instance()->LoadAssetPath();
  ASSERT_FALSE(ABMgr::Instance()->abRootPath.empty());
  const std::string dest = ABMgr::Instance()->abRootPath;
  inkway_test::writeText(root / "user/notes.txt", "mine");
  inkway_test::writeText(root / "userdir/keep", "also mine");
  fs::create_directories(dest + "levels");
  fs::create_symlink(root / "user/notes.txt", dest + "levels/level1.ab");
  fs::create_directory_symlink(root / "userdir", dest + "scenes");

  ASSERT_TRUE(levelplay::InstallBuiltPacks());
  EXPECT_EQ(inkway_test::readText(root / "user/notes.txt"), "mine");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dest + "levels/level1.ab")));
  EXPECT_FALSE(fs::is_symlink(dest + "scenes"));
  EXPECT_TRUE(fs::is_directory(dest + "scenes"));
  size_t userFiles = 0;
  for (auto& e : fs::directory_iterator(root / "userdir")) userFiles += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(userFiles, 1u);
}

}  // namespace
