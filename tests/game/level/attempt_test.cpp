// Attempts: their records and replay folder, the play plane, cars out of play, the time a won level is saved, and
// where a car that reached its flag stops.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/flow/PlayerDataMgr.h"
#include "game/level/AttemptRecord.h"
#include "game/level/CarTriggers.h"
#include "game/level/GuidePath.h"
#include "host/core/log.h"
#include "host/physics/collider.h"
#include "host/render/screen.h"
#include "level_fixture.h"
#include "tests/support/quiet_log.h"
#include "tests/support/wait.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

TEST(AttemptRecordFile, RoundTripsAndRefusesWhatIsNotARecord) {
  AttemptRecord r;
  r.level = 3;
  r.contentVersion = "1.0.1";
  r.blocks = {{-2.2f, 0.35f, 40}, {-1.9f, 0.35000001f, 41}};
  r.releaseStep = 55;
  r.outcome = "lost";
  r.outcomeStep = 180;
  r.reason = "stall";
  AttemptRecord back;
  std::string error;
  ASSERT_TRUE(AttemptRecord::fromJson(r.toJson(), back, error)) << error;
  EXPECT_EQ(back.blocks, r.blocks);  // floats exactly
  EXPECT_EQ(back.releaseStep, 55);
  EXPECT_EQ(back.outcome, "lost");
  EXPECT_EQ(back.outcomeStep, 180);
  const char* bad[] = {
      "[]",
      R"({"format": 2, "level": 1, "blocks": [], "releaseStep": 0, "outcome": "won", "outcomeStep": 3})",
      R"({"format": 1, "level": 0, "blocks": [], "releaseStep": 0, "outcome": "won", "outcomeStep": 3})",
      R"({"format": 1, "level": 1, "blocks": [[0, 0]], "releaseStep": 0, "outcome": "won", "outcomeStep": 3})",
      R"({"format": 1, "level": 1, "blocks": [[0, 0, 9], [1, 0, 3]], "releaseStep": 9, "outcome": "won",
          "outcomeStep": 30})",
      R"({"format": 1, "level": 1, "blocks": [[0, 0, 9]], "releaseStep": 4, "outcome": "won", "outcomeStep": 30})",
      R"({"format": 1, "level": 1, "blocks": [], "releaseStep": 0, "outcome": "maybe", "outcomeStep": 3})",
  };
  for (const char* text : bad) EXPECT_FALSE(AttemptRecord::fromJson(text, back, error)) << text;
}

TEST(AttemptRecordFile, EveryNumberIsCheckedInItsFullRangeAndARecordMustBeAbleToEnd) {
  // Each case is a record that passes every other check: only the one member named is hostile.
  auto record = [](const std::string& member, const std::string& value) {
    json j = json::parse(R"({"format": 1, "level": 1, "contentVersion": "1.0.1", "fixedStep": 0.02,
        "blocks": [[-2.2, 0.35, 96], [-1.9, 0.35, 97]], "releaseStep": 112, "outcome": "won", "outcomeStep": 201})");
    j[member] = json::parse(value);
    return j.dump();
  };
  AttemptRecord back;
  std::string error;
  ASSERT_TRUE(AttemptRecord::fromJson(record("reason", "\"\""), back, error)) << error;
  const std::pair<const char*, const char*> bad[] = {
      {"format", "4294967297"},             // format 1 once cut to 32 bits
      {"format", "18446744073709551617"},   // past 64 bits
      {"level", "4294967297"},
      {"level", "18446744073709551615"},    // -1 once wrapped to signed
      {"blocks", "[]"},                     // nothing to release: the replay would never end
      {"blocks", "[[0, 0, 1], [0, 0, 2]]"}, // two blocks at one point: a join of no length
      {"blocks", "[[0, 0, 1], [1e20, 0, 2]]"},
      {"blocks", "[[1e300, 0, 1]]"},        // past a float's range
      {"blocks", "[[0, 0, 18446744073709551615]]"},
      {"blocks", "[[0, 0, -1]]"},
      {"releaseStep", "9223372036854775807"},
      {"releaseStep", "-1"},
      {"outcomeStep", "1e3"},
      {"fixedStep", "0"},
      {"fixedStep", "1e300"},
  };
  for (const auto& [member, value] : bad)
    EXPECT_FALSE(AttemptRecord::fromJson(record(member, value), back, error)) << member << ": " << value;
  std::string many = "[";
  for (size_t i = 0; i <= AttemptRecord::kMaxBlocks; ++i) many += (i ? ",[" : "[") + std::to_string(i * 0.01) + ",0,1]";
  EXPECT_FALSE(AttemptRecord::fromJson(record("blocks", many + "]"), back, error)) << "too many blocks";
}

TEST(AttemptRecordFile, TheReplayFolderKeepsTheNewestFifty) {
  const fs::path dir = fs::temp_directory_path() / ("inkway-replays-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  AttemptRecord r;
  r.outcome = "won";
  std::vector<std::string> written;
  for (int i = 1; i <= 53; ++i) {
    r.level = i;
    written.push_back(AttemptRecord::write(r, dir.string()));
    ASSERT_FALSE(written.back().empty());
  }
  size_t files = 0;
  for (auto& e : fs::directory_iterator(dir)) (void)e, ++files;
  EXPECT_EQ(files, AttemptRecord::kKept);
  EXPECT_FALSE(fs::exists(written[2])) << "the oldest go";
  EXPECT_TRUE(fs::exists(written[3]));
  EXPECT_TRUE(fs::exists(written.back()));
  fs::remove_all(dir);
}

class Attempts : public LevelFixture {
 protected:
  host::Node* body() { return car().node()->child(0); }
  void steps(int n) {
    const double end = engine().time().fixedTime + n * engine().fixedDeltaTime() - 1e-9;
    while (engine().time().fixedTime < end) engine().runFrame();
  }
  std::vector<host::Vec2> guide() {
    std::vector<host::Vec2> out;
    for (const host::Vec3& p : gm().Tips->getComponent<GuidePath>()->resampled(0.3f)) out.push_back({p.x, p.y});
    return out;
  }
};

TEST_F(Attempts, CarsAndStrokesStayInThePlayPlane) {
  startLevel(1);
  steps(30);
  auto* rb = car().myrg.get();
  rb->setVelocity({1, 2, 5});
  rb->setAngularVelocity({4, 4, 1});
  drawWorld({{-2.0f, 3.0f}, {-1.7f, 3.4f}, {-1.4f, 3.2f}});
  auto* stroke = drawing().LineList.back()->getComponent<host::physics::RigidBody>();
  stroke->setAngularVelocity({3, -3, 0});
  steps(40);
  EXPECT_NEAR(body()->position().z, DrawLine::kPlaneZ, 1e-4f);
  // Started at (0, 90, 0): the car's right is world -z, its forward +x. Turning about z alone keeps them so.
  EXPECT_NEAR(body()->right().z, -1, 1e-4f) << "no turn about x or y";
  EXPECT_NEAR(body()->forward().z, 0, 1e-4f);
  EXPECT_NEAR(stroke->node()->up().z, 0, 1e-4f);
  EXPECT_NEAR(stroke->node()->forward().z, 1, 1e-4f);
}

TEST_F(Attempts, AStrokeNeverLaysABlockThatCannotBeJoined) {
  // A recorded attempt given straight to the stroke (past the reader's checks): two blocks at one point, one 1e20
  // away and one not a number. Only the first and the last sound block are laid; the level plays on.
  startLevel(1);
  inkway_test::QuietLog log;
  AttemptRecord r;
  r.level = 1;
  r.outcome = "lost";
  r.blocks = {{-2.0f, 3.0f, 1}, {-2.0f, 3.0f, 2}, {1e20f, 3.0f, 3}, {std::nanf(""), 3.0f, 4}, {-1.7f, 3.0f, 5}};
  r.releaseStep = 6;
  drawing().playRecorded(r);
  steps(60);
  EXPECT_EQ(log.count("on top of the one before"), 1);
  EXPECT_EQ(log.count("outside the world"), 2);
  ASSERT_FALSE(drawing().pointsList.empty());
  EXPECT_EQ(drawing().pointsList.back().size(), 2u);
}

TEST_F(Attempts, AFingerHeldStillLaysOneBlock) {
  startLevel(1);
  input().pressPointer(screenAt(-2.0f, 3.0f));
  frames(10);
  input().releasePointer();
  nextFixedStep();
  EXPECT_EQ(blocks().size(), 1u);
}

TEST_F(Attempts, ACarOutOfPlayLosesOnceWithinAStep) {
  struct Case {
    const char* where;
    host::Vec3 at;
  } cases[] = {{"below the lowest ground", {0, -12, 6.5f}},
               {"off the right of the view", {9, 2, 6.5f}},
               {"off the left of the view", {-9, 2, 6.5f}}};
  for (const Case& c : cases) {
    startLevel(1);
    AttemptRecord outcome;
    GamingManager::outcomeObserver = [&outcome](const AttemptRecord& r) { outcome = r; };
    drawWorld({{-2.0f, 3.0f}, {-1.7f, 3.0f}});
    steps(2);
    car().myrg->setKinematic(true);  // held where the test puts it
    body()->setPosition(c.at);
    steps(1);
    EXPECT_EQ(outcome.outcome, "lost") << c.where;
    EXPECT_EQ(outcome.reason, "out of play") << c.where;
    EXPECT_FALSE(body()->activeSelf()) << c.where << ": it dies as at a hazard";
    seconds(2);
    EXPECT_EQ(results, std::vector<bool>{false}) << c.where;
    GamingManager::outcomeObserver = nullptr;
    TearDown();
    results.clear();
  }
}

TEST_F(Attempts, AWinIsSavedWhenItIsRecordedAndTheCarStopsOnScreenAtTheFlag) {
  startLevel(1);
  const std::string save = PlayerDataMgr::saveKey;
  drawWorld(guide());
  inkway_test::runUntil([&] { frames(1); }, [&] { return !(gm().attempt().outcome.empty()); });
  ASSERT_EQ(gm().attempt().outcome, "won");
  std::ifstream in(save);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"allLevel\":2"), std::string::npos) << "before the result page: " << text.str();
  seconds(3);
  const host::Vec3 nose =
      host::render::Camera::main()->worldToScreenPoint(body()->position() + host::Vec3(0.65f, 0, 0));
  EXPECT_LT(nose.x, host::render::screenSize().x) << "the car's nose is on screen at x " << body()->position().x;
}

// After a loss the next attempt at that level shows the last stroke faintly and a cross where the car was lost, until
// the player draws; a win, or another level, shows nothing.
TEST_F(Attempts, ALossLeavesTheNextAttemptAHintUntilThePlayerDraws) {
  startLevel(5);  // the first gap, spikes at the bottom of its pit
  auto hint = [this]() -> host::Node* { return gm().LeaveCreatePlace->find("LastAttempt"); };
  auto rebuild = [this](int level) {
    gm().destroyallLineandLeave();
    drawing().InitDraw();
    frames(1);
    gm().LoadLevelPrefab(nullptr, level);
    inkway_test::runUntil([&] { frames(1); }, [&] { return armed(); });
    ASSERT_TRUE(armed());
  };
  EXPECT_EQ(hint(), nullptr) << "a first attempt has nothing to show";
  drawWorld({{-1.0f, 3.0f}, {-0.7f, 3.0f}, {-0.4f, 3.0f}});  // in the sky: it falls into the pit
  auto* trigger = body()->find("Trigger")->getComponent<CarDieTrigger>();
  trigger->onTriggerEnter(*gm().LeaveCreatePlace->child(0)->find("PitSpikes")->getComponent<host::physics::Collider>());
  ASSERT_EQ(gm().attempt().outcome, "lost");
  seconds(0.2);
  rebuild(5);
  host::Node* shown = hint();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->childCount(), 2u + 2u) << "two joins of the three blocks, two bars of the cross";
  EXPECT_NEAR(shown->child(0)->position().x, -0.85f, 0.01f) << "the outline follows the laid blocks";
  const host::Vec2 mark = gm().failureHint().mark;
  const host::Vec3 onScreen = host::render::Camera::main()->worldToScreenPoint({mark.x, mark.y, DrawLine::kPlaneZ});
  EXPECT_GT(onScreen.y, 0) << "the cross is inside the view, where the car died";
  drawWorld({{-2.0f, 3.0f}}, false);
  frames(1);
  EXPECT_EQ(hint(), nullptr) << "drawing again takes the hint away";
  input().releasePointer();
  nextFixedStep();

  rebuild(6);
  EXPECT_EQ(hint(), nullptr) << "another level shows nothing";
  gm().win(gm().LeaveCreatePlace->child(0)->find("WinFlage"), false);
  EXPECT_EQ(gm().failureHint().level, 0) << "a win forgets the last loss";
}

// A car that explodes takes its tyres with it, and no explosion or confetti outlives the level it belongs to.
TEST_F(Attempts, AnExplodedCarLeavesNoTyresAndEndEffectsGoWithTheLevel) {
  startLevel(5);  // the first gap
  drawWorld({{-1.0f, 3.0f}, {-0.7f, 3.0f}});
  seconds(0.1);
  auto tyresShown = [this] {
    int shown = 0;
    for (auto& c : car().node()->children())
      if (c->name().rfind("Tyre", 0) == 0 && c->child(0)->activeInHierarchy()) ++shown;
    return shown;
  };
  EXPECT_EQ(tyresShown(), 4);
  auto* trigger = body()->find("Trigger")->getComponent<CarDieTrigger>();
  trigger->onTriggerEnter(*gm().LeaveCreatePlace->child(0)->find("PitSpikes")->getComponent<host::physics::Collider>());
  frames(2);
  EXPECT_FALSE(body()->activeSelf());
  EXPECT_EQ(tyresShown(), 0);
  auto effect = [this] { return engine().activeScene()->findRoot("ef_explosion"); };
  ASSERT_NE(effect(), nullptr);
  gm().destroyallLineandLeave();  // within the explosion's second, as a quick retry would
  frames(1);
  EXPECT_EQ(effect(), nullptr);
}

}  // namespace
