// Stamina: refills worked out from the saved file times, the once-a-second tick and its countdown text, spending,
// buying and unlimited periods. The wall clock is the engine's injected clock; the save is a real file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "game/core/DelegateMgr.h"
#include "game/flow/PlayerDataMgr.h"
#include "game/flow/timeaxismanager.h"
#include "game/level/GamingManager.h"
#include "game/resources/ConstantDataMgr.h"
#include "host/core/engine.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"
#include "tests/support/game_services.h"
#include "tests/support/quiet_log.h"

namespace {

constexpr int64_t kSecond = host::kFileTimePerSecond;
constexpr host::FileTime kNow = 133500000000000000LL;  // a fixed moment in 2024

class StaminaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("inkway-stamina-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    host::io::setDataDir(dir.string());
    auto c = std::make_unique<host::SimulatedClock>(1.0);  // one second of real time per frame
    clock = c.get();
    engine = std::make_unique<host::Engine>(host::EngineSettings{}, std::move(c));
    inkway_test::addGameServices(*engine);
    clock->setFileTime(kNow);

    ConstantDataMgr& k = *ConstantDataMgr::Instance();
    k.palyEnergyCs = 5;
    k.palyEnergyMax = 5;
    k.tlRecover = 300;
    k.infiniteEnergyVideo = 3;
    PlayerDataMgr::Instance()->Init();  // a new player, saved at once

    host::Node* boot = engine->createNode("Boot");
    boot->addComponent<GamingManager>();  // the timers' host
    stamina = boot->addComponent<timeaxismanager>();
  }
  void TearDown() override {
    engine.reset();
    host::io::setDataDir("");
    std::filesystem::remove_all(dir);
  }

  strengthdata& record() { return PlayerDataMgr::Instance()->playerData->strengthdata; }
  /// Sets the record as a test case needs it and makes the wall clock read `secondsSinceLast` after it.
  void given(int nowstrength, double secondsSinceLast) {
    record().nowstrength = nowstrength;
    record().lastrecovetime = kNow - 1000 * kSecond;
    clock->setFileTime(record().lastrecovetime + static_cast<int64_t>(secondsSinceLast * kSecond));
  }
  std::string savedText() { return host::io::readFile(dir.string() + "/playerData.json").value_or(""); }

  std::filesystem::path dir;
  host::SimulatedClock* clock = nullptr;
  std::unique_ptr<host::Engine> engine;
  timeaxismanager* stamina = nullptr;
};

struct RefillCase {
  int nowstrength;
  double secondsSinceLast;
  int expectStrength;
  double expectLastBeforeNow;  // seconds between the new lastrecovetime and now
  const char* expectCountdown;
};

void PrintTo(const RefillCase& c, std::ostream* os) {
  *os << c.nowstrength << " points, " << c.secondsSinceLast << " s since the last refill";
}

class StaminaRefill : public StaminaTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(StaminaRefill, TickAddsWholeIntervalsUpToTheCapAndCarriesThePartOver) {
  const RefillCase& c = GetParam();
  given(c.nowstrength, c.secondsSinceLast);
  stamina->counttili();
  EXPECT_EQ(record().nowstrength, c.expectStrength);
  EXPECT_EQ(host::fileTimeNow() - record().lastrecovetime, static_cast<int64_t>(c.expectLastBeforeNow * kSecond));
  EXPECT_EQ(stamina->nextrecovetime, c.expectCountdown);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, StaminaRefill,
    ::testing::Values(RefillCase{2, 1000, 5, 100, "3:20"},     // three intervals, three points
                      RefillCase{4, 1000, 5, 100, "3:20"},     // three intervals, one point: the rest is lost
                      RefillCase{3, 250, 3, 250, "0:50"},      // no interval yet
                      RefillCase{3, 53, 3, 53, "4:7"},         // minutes and seconds without leading zeros
                      RefillCase{0, 300, 1, 0, "5:0"},         // exactly one interval
                      RefillCase{3, -100, 3, -100, "6:40"}));  // clock set back: nothing until it passes again

TEST_F(StaminaTest, SpendingFromTheCapStartsTheRefillAndTheTickRestoresIt) {
  int changes = 0;
  auto listener = DelegateMgr::strengthchange += [&] { ++changes; };
  engine->runFrame();  // the tick starts with the component; at the cap it does nothing
  EXPECT_EQ(stamina->nextrecovetime, "");

  stamina->usestrength(1, true);
  EXPECT_EQ(record().nowstrength, 4);
  EXPECT_EQ(record().lastrecovetime, host::fileTimeNow());
  EXPECT_NE(savedText().find("\"nowstrength\":4"), std::string::npos);

  engine->run(150);  // 150 s of real time, one tick a second
  EXPECT_EQ(record().nowstrength, 4);
  EXPECT_EQ(stamina->nextrecovetime, "2:30");
  engine->run(150);
  EXPECT_EQ(record().nowstrength, 5);
  EXPECT_NE(savedText().find("\"nowstrength\":5"), std::string::npos);
  const std::string last = stamina->nextrecovetime;
  engine->run(10);
  EXPECT_EQ(stamina->nextrecovetime, last);  // at the cap the countdown is left alone
  EXPECT_EQ(changes, 2);                     // the spend and the refill
  DelegateMgr::strengthchange -= listener;
}

TEST_F(StaminaTest, TickKeepsRunningWhileGameTimeIsFrozen) {
  given(3, 0);
  host::time().timeScale = 0;
  engine->run(301);
  EXPECT_EQ(record().nowstrength, 4);
}

TEST_F(StaminaTest, NoRefillIntervalMeansNoRefillAndNoCountdown) {
  ConstantDataMgr::Instance()->tlRecover = 0;
  given(1, 100000);
  engine->run(5);
  EXPECT_EQ(record().nowstrength, 1);
  EXPECT_EQ(stamina->nextrecovetime, "");
  ConstantDataMgr::Instance()->tlRecover = 300;
}

TEST_F(StaminaTest, BoughtStaminaGoesPastTheCap) {
  given(3, 0);
  stamina->changestrength(ConstantDataMgr::Instance()->palyEnergyMax, true);
  EXPECT_EQ(record().nowstrength, 8);
  EXPECT_TRUE(stamina->iscanusestrength(8));
  EXPECT_FALSE(stamina->iscanusestrength(9));
}

TEST_F(StaminaTest, ThirdVideoStartsADayOfUnlimitedStamina) {
  EXPECT_FALSE(stamina->isinfinite());  // never started
  stamina->addinfinitvideotime(true);
  stamina->addinfinitvideotime(true);
  EXPECT_EQ(record().infinitevideotime, 2);
  EXPECT_FALSE(stamina->isinfinite());
  stamina->addinfinitvideotime(true);
  EXPECT_EQ(record().infinitevideotime, 0);
  EXPECT_EQ(record().infinitestrengthstarttime, host::fileTimeNow());
  EXPECT_TRUE(stamina->isinfinite());
  EXPECT_NE(savedText().find("\"infinitevideotime\":0"), std::string::npos);

  clock->setFileTime(host::fileTimeNow() + 24 * 3600 * kSecond - 1);
  EXPECT_TRUE(stamina->isinfinite());
  clock->setFileTime(host::fileTimeNow() + 1);
  EXPECT_FALSE(stamina->isinfinite());
}

// Saves with stamina values no play can make (a damaged file, a device clock once set ahead or far back): every
// start reads them without overflowing the arithmetic, and the refill and unlimited periods go on sensibly.
struct HostileSave {
  const char* what;
  int32_t nowstrength;
  int64_t lastrecovetime;             // 0 (none), relative to kNow when |value| < 1e15, else absolute
  int64_t infinitestrengthstarttime;  // the same
  int expectStrengthAfter600s;
  bool expectInfinite;
};

void PrintTo(const HostileSave& c, std::ostream* os) { *os << c.what; }

class StaminaHostileSave : public StaminaTest, public ::testing::WithParamInterface<HostileSave> {};

TEST_P(StaminaHostileSave, IsRepairedAtLoadAndTicksWithoutOverflow) {
  const HostileSave& c = GetParam();
  auto moment = [](int64_t v) { return v != 0 && v > -1000000000000000LL && v < 1000000000000000LL ? kNow + v : v; };
  const std::string save =
      R"({"_token":"","_uuid":"","playerId":1000001,"curLvId":1,"allLevel":1,"gold":0,"power":5,"musicMute":false,)"
      R"("soundMute":false,"skinIds":[],"strengthdata":{"nowstrength":)" +
      std::to_string(c.nowstrength) + R"(,"lastrecovetime":)" + std::to_string(moment(c.lastrecovetime)) +
      R"(,"infinitestrengthstarttime":)" + std::to_string(moment(c.infinitestrengthstarttime)) +
      R"(,"infinitevideotime":-7}})";
  ASSERT_TRUE(host::io::writeFile(dir.string() + "/playerData.json", save));
  clock->setFileTime(kNow);
  PlayerDataMgr::Instance()->Init();
  EXPECT_GE(record().lastrecovetime, 0);
  EXPECT_LE(record().lastrecovetime, kNow);
  EXPECT_EQ(record().infinitevideotime, 0);
  EXPECT_EQ(stamina->isinfinite(), c.expectInfinite);
  stamina->counttili();
  clock->setFileTime(kNow + 600 * kSecond);
  stamina->counttili();
  EXPECT_EQ(record().nowstrength, c.expectStrengthAfter600s);
  EXPECT_FALSE(stamina->nextrecovetime.empty());
  EXPECT_NE(stamina->nextrecovetime[0], '-') << stamina->nextrecovetime;
  stamina->changestrength(std::numeric_limits<int>::max(), false);  // buying cannot wrap round either
  EXPECT_GT(record().nowstrength, 0);
}

constexpr int64_t kSeventyYears = 70LL * 365 * 24 * 3600 * kSecond;

INSTANTIATE_TEST_SUITE_P(
    Cases, StaminaHostileSave,
    ::testing::Values(
        // the lowest 32-bit stamina with a refill due: taken as 0, then two points in 600 s
        HostileSave{"lowest stamina", std::numeric_limits<int32_t>::min(), -1000 * kSecond, 0, 5, false},
        // a last refill before 1601: not set, so counted from the first tick
        HostileSave{"refill time far in the past", 1, -9100000000000000000LL, 0, 3, false},
        // a last refill 70 years ahead (a clock set ahead once): counted from now, not in 70 years
        HostileSave{"refill time 70 years ahead", 1, kSeventyYears + kNow, 0, 3, false},
        // an unlimited period that started before 1601: none
        HostileSave{"unlimited start far in the past", 4, 0, -9100000000000000000LL, 5, false},
        // an unlimited period starting 70 years ahead: a period from now, not 70 years of free plays
        HostileSave{"unlimited start 70 years ahead", 4, 0, kSeventyYears + kNow, 5, true}));

// The constants table alone could overflow the arithmetic (a new player's -1 points against a cap of 2^31-1 with
// a refill a second): such values are refused and the build's own are kept.
TEST_F(StaminaTest, ConstantsOutsideAnySenseAreRefusedForTheBuildsOwn) {
  inkway_test::QuietLog log;
  ConstantDataMgr k;
  k.InitJson(nlohmann::json::parse(R"([{"Id":"palyEnergyCs","value":"-1"},{"Id":"palyEnergyMax","value":"2147483647"},
      {"Id":"tlRecover","value":"-5"},{"Id":"realName","value":"0"},{"Id":"infiniteEnergyVideo","value":"0"},
      {"Id":"endAdv","value":"1"},{"Id":"insertAdvCd","value":"-3"},{"Id":"MaxLeave","value":"0"}])"));
  EXPECT_EQ(k.palyEnergyCs, 5);  // the build's own table
  EXPECT_EQ(k.palyEnergyMax, 5);
  EXPECT_EQ(k.tlRecover, 300);
  EXPECT_EQ(k.MaxLeave, INKWAY_SHIPPED_LEVELS);  // the build's own table: every level the content ships
  EXPECT_GE(k.infiniteEnergyVideo, 1);
  EXPECT_GE(k.insertAdvCd, 0.0f);
  for (const char* id : {"palyEnergyCs-->val:-1", "palyEnergyMax-->val:2147483647", "tlRecover-->val:-5",
                         "infiniteEnergyVideo-->val:0", "insertAdvCd-->val:-3", "MaxLeave-->val:0"})
    EXPECT_TRUE(log.contains(std::string("常量表数据不合法:") + id)) << id;
}

}  // namespace
