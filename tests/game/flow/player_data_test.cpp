#include "game/flow/PlayerDataMgr.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>

#include <filesystem>
#include <random>

#include "game/core/DelegateMgr.h"
#include "game/core/SerializationHelper.h"
#include "game/resources/ConstantDataMgr.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"
#include "tests/support/quiet_log.h"

namespace fs = std::filesystem;

namespace {

const char* kNewPlayerFile =
    R"({"_token":"","_uuid":"","playerId":1000001,"curLvId":1,"allLevel":1,"gold":0,"power":-1,)"
    R"("musicMute":false,"soundMute":false,"skinIds":[],"strengthdata":{"nowstrength":-1,"lastrecovetime":0,)"
    R"("infinitestrengthstarttime":0,"infinitevideotime":0},"levelStars":[]})";

class PlayerDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        (fs::path(testing::TempDir()) / ("inkway_player_" + std::to_string(::getpid()) + "_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
            .string();
    fs::remove_all(dir);
    host::io::setDataDir(dir);
    ConstantDataMgr::palyEnergyCs = 5;
    ConstantDataMgr::MaxLeave = 60;
    mgr().playerData.reset();
  }
  void TearDown() override {
    mgr().playerData.reset();
    host::io::setDataDir("");
    fs::remove_all(dir);
  }
  static PlayerDataMgr& mgr() { return *PlayerDataMgr::Instance(); }
  std::string saveFile() const { return dir + "/playerData.json"; }
  std::string onDisk() const { return host::io::readFile(saveFile()).value_or("<none>"); }
  std::vector<std::string> keptAside() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("playerData.json.bad-", 0) == 0) out.push_back(e.path().string());
    return out;
  }

  std::string dir;
};

}  // namespace

TEST_F(PlayerDataTest, NewPlayerFileIsWrittenByteForByteThenFilledFromTheConstants) {
  host::LogCapture log;
  mgr().Init();
  EXPECT_EQ(PlayerDataMgr::saveKey, saveFile());
  EXPECT_EQ(onDisk(), kNewPlayerFile);
  EXPECT_TRUE(log.contains("新玩家!"));
  EXPECT_EQ(mgr().playerData->power, 5);
  EXPECT_EQ(mgr().playerData->strengthdata.nowstrength, 5);
  EXPECT_EQ(mgr().GetCurLv(), 1);
  EXPECT_EQ(mgr().GetTotalLv(), 1);

  ASSERT_TRUE(mgr().Save());
  std::string expected = kNewPlayerFile;
  expected.replace(expected.find("\"power\":-1"), 10, "\"power\":5");
  expected.replace(expected.find("\"nowstrength\":-1"), 16, "\"nowstrength\":5");
  EXPECT_EQ(onDisk(), expected);
}

TEST_F(PlayerDataTest, SavedRecordReadsBackWholeIncludingTheStaminaTimes) {
  mgr().Init();
  PlayerData& p = *mgr().playerData;
  p._token = "tok\"en\\玩家";
  p._uuid = std::string(40, 'u');
  p.curLvId = 7;
  p.allLevel = 23;
  p.gold = -3;
  p.musicMute = true;
  p.skinIds = {3, 1, 2};
  p.levelStars = {3, 0, 1, 2};
  p.strengthdata.nowstrength = 2;
  p.strengthdata.lastrecovetime = 132223104000000000;             // 2020-01-01: far beyond 32 bits
  p.strengthdata.infinitestrengthstarttime = 132223104012345678;  // (times ahead of the clock are repaired)
  p.strengthdata.infinitevideotime = 2;
  ASSERT_TRUE(mgr().Save());
  const std::string written = onDisk();

  mgr().playerData.reset();
  host::LogCapture log;
  mgr().Init();
  EXPECT_FALSE(log.contains("新玩家!"));
  EXPECT_EQ(SerializationHelper::ToJson(*mgr().playerData), written);
  EXPECT_EQ(mgr().playerData->strengthdata.lastrecovetime, 132223104000000000);
  EXPECT_EQ(mgr().playerData->strengthdata.infinitestrengthstarttime, 132223104012345678);
  EXPECT_EQ(mgr().playerData->_token, "tok\"en\\玩家");
}

TEST_F(PlayerDataTest, DamagedSaveFilesHaveASafeOutcome) {
  struct Case {
    const char* name;
    std::string text;
    bool keptAside;  // unreadable: kept aside, new player
    int allLevel;    // after Init
    int curLvId;
    int nowstrength;
    const char* logged;
  };
  const std::string good =
      R"({"_token":"","_uuid":"","playerId":1000001,"curLvId":4,"allLevel":9,"gold":0,)"
      R"("power":5,"musicMute":false,"soundMute":true,"skinIds":[],"strengthdata":)"
      R"({"nowstrength":3,"lastrecovetime":0,"infinitestrengthstarttime":0,"infinitevideotime":0}})";
  const Case cases[] = {
      {"not JSON", "player level nine", true, 1, 1, 5, "kept aside as"},
      {"truncated", good.substr(0, 60), true, 1, 1, 5, "kept aside as"},
      {"empty", "", true, 1, 1, 5, "kept aside as"},
      {"an array", "[1,2,3]", true, 1, 1, 5, "not a JSON object"},
      {"a member of the wrong type",
       R"({"curLvId":"4","allLevel":9,"strengthdata":{"nowstrength":3,"lastrecovetime":"soon"}})", false, 9, 1, 3,
       "wrong kind keep their new-player values: curLvId, strengthdata.lastrecovetime"},
      {"members missing", R"({"allLevel":12,"strengthdata":{"lastrecovetime":77}})", false, 12, 1, 5, "lacks members"},
      {"whole", good, false, 9, 4, 3, ""},
      // Values no play can make are brought within what the game can step from (MaxLeave is 60 here).
      {"progress beyond the levels", R"({"curLvId":-5,"allLevel":2147483647,"strengthdata":{"nowstrength":3}})", false,
       60, 1, 3, "progress out of range was repaired: curLvId -5 -> 1, allLevel 2147483647 -> 60"},
      // An earlier game counted the wins of a level unlocked by a video only in curLvId: the wins count.
      {"wins past the progress", R"({"curLvId":4,"allLevel":1,"strengthdata":{"nowstrength":3}})", false, 4, 4, 3,
       "progress out of range was repaired: curLvId 4 -> 4, allLevel 1 -> 4"},
      {"a level unlocked by a video, not won", R"({"curLvId":2,"allLevel":1,"strengthdata":{"nowstrength":3}})", false,
       1, 1, 3, "progress out of range was repaired: curLvId 2 -> 1, allLevel 1 -> 1"},
      {"stamina below any count", R"({"allLevel":2,"strengthdata":{"nowstrength":-2147483648}})", false, 2, 1, 0,
       "stamina values out of range were repaired: nowstrength"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(host::io::writeFile(saveFile(), c.text));
    mgr().playerData.reset();
    inkway_test::QuietLog log;
    mgr().Init();
    ASSERT_TRUE(mgr().playerData);
    EXPECT_EQ(mgr().playerData->allLevel, c.allLevel);
    EXPECT_EQ(mgr().playerData->curLvId, c.curLvId);
    EXPECT_EQ(mgr().playerData->strengthdata.nowstrength, c.nowstrength);
    if (*c.logged) {
      EXPECT_TRUE(log.contains(c.logged)) << (log.entries().empty() ? "" : log.entries()[0].message);
    }
    const std::vector<std::string> aside = keptAside();
    if (c.keptAside) {
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(host::io::readFile(aside[0]), c.text);  // nothing of the damaged file is lost
      EXPECT_EQ(onDisk(), kNewPlayerFile);
      EXPECT_TRUE(log.contains("新玩家!"));
    } else {
      EXPECT_TRUE(aside.empty());
      EXPECT_EQ(onDisk(), c.text);  // reading does not rewrite the file
    }
  }
}

TEST_F(PlayerDataTest, ProgressMovesOnAndWrapsAfterTheLastLevel) {
  struct Case {
    int curLvId, allLevel, maxLeave;
    int wantCur, wantAll;
  };
  const Case cases[] = {
      {12, 12, 60, 13, 13},
      {60, 60, 60, 1, 60},
      {59, 59, 60, 60, 60},
  };
  mgr().Init();
  for (const Case& c : cases) {
    ConstantDataMgr::MaxLeave = c.maxLeave;
    mgr().playerData->curLvId = c.curLvId;
    mgr().playerData->allLevel = c.allLevel;
    mgr().ToNextLevel();
    EXPECT_EQ(mgr().GetCurLv(), c.wantCur) << c.curLvId;
    EXPECT_EQ(mgr().GetTotalLv(), c.wantAll) << c.curLvId;
  }
}

TEST_F(PlayerDataTest, AWonLevelAlwaysCountsTowardsTheProgress) {
  struct Case {
    const char* what;
    int allLevel, won;
    int wantCur, wantAll;
  };
  const Case cases[] = {
      {"the progress level", 7, 7, 8, 8},
      {"an earlier level replayed", 7, 3, 4, 7},
      {"the level after it, unlocked by a video", 1, 2, 3, 3},
      {"the last level, unlocked by a video", 59, 60, 1, 60},
      {"the last level", 60, 60, 1, 60},
  };
  mgr().Init();
  ConstantDataMgr::MaxLeave = 60;
  for (const Case& c : cases) {
    mgr().playerData->allLevel = c.allLevel;
    mgr().playerData->curLvId = c.won;
    mgr().LevelWon(c.won);
    EXPECT_EQ(mgr().GetCurLv(), c.wantCur) << c.what;
    EXPECT_EQ(mgr().GetTotalLv(), c.wantAll) << c.what;
  }
  // Two wins in a row from a video unlock: levels 2 and 3 won with the progress at 1.
  mgr().playerData->allLevel = 1;
  mgr().playerData->curLvId = 2;
  mgr().LevelWon(2);
  mgr().LevelWon(mgr().GetCurLv());
  EXPECT_EQ(mgr().GetTotalLv(), 4);
  EXPECT_EQ(mgr().GetCurLv(), 4);
}

TEST_F(PlayerDataTest, SwitchesAnswerTheStoredValuesAndNotifyListeners) {
  EXPECT_FALSE(mgr().IsSoundMute());  // no record yet
  EXPECT_FALSE(mgr().IsMusiceMute());
  EXPECT_FALSE(mgr().Save());
  mgr().Init();
  int soundChanges = 0, goldChanges = 0;
  auto onSound = DelegateMgr::soundChange += [&] { ++soundChanges; };
  auto onGold = DelegateMgr::refershGold += [&] { ++goldChanges; };
  mgr().SetMusicMute(true);
  EXPECT_TRUE(mgr().IsMusiceMute());
  EXPECT_FALSE(mgr().IsSoundMute());
  mgr().SetSoundMute(true);
  EXPECT_TRUE(mgr().IsSoundMute());
  mgr().ChanegPower(false, 2);
  EXPECT_EQ(mgr().GetPower(), 3);
  DelegateMgr::soundChange -= onSound;
  DelegateMgr::refershGold -= onGold;
  EXPECT_EQ(soundChanges, 2);
  EXPECT_EQ(goldChanges, 1);
  EXPECT_EQ(onDisk(), kNewPlayerFile);  // none of these save
}

// A child process saves in a tight loop and is killed at a random moment; the file must always hold one whole
// record that was written (each record's members agree with each other).
TEST_F(PlayerDataTest, SaveKilledAtAnyMomentLeavesOneWholeRecord) {
  mgr().Init();
  mgr().playerData->curLvId = 0;  // record 0, which agrees with itself like every record the children write
  mgr().playerData->gold = 0;
  ASSERT_TRUE(mgr().Save());
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayUs(0, 3000);
  int lastSeen = -1;
  int changes = 0;
  for (int kill = 0; kill < 200; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PlayerData& p = *mgr().playerData;
      for (int i = 1;; ++i) {
        p.curLvId = i;
        p.gold = i * 7;
        p._uuid = std::string(static_cast<size_t>(i % 97), 'z');
        p.strengthdata.lastrecovetime = int64_t{i} * 1000000007;
        mgr().Save();
      }
    }
    if (kill % 10 == 9) {
      // Now and then let the child get well into its saves first, so the rounds cannot all end before the first
      // save however busy the machine is.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < deadline) {
        const std::string now = onDisk();
        const auto at = now.find("\"curLvId\":");
        if (at != std::string::npos && std::atoi(now.c_str() + at + 10) >= 50) break;
        ::usleep(500);
      }
    } else {
      ::usleep(static_cast<useconds_t>(delayUs(rng)));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string text = onDisk();
    PlayerData p;
    ASSERT_NO_THROW(p = SerializationHelper::FromJson<PlayerData>(text)) << text;
    EXPECT_EQ(p.gold, p.curLvId * 7) << text;
    EXPECT_EQ(p._uuid.size(), static_cast<size_t>(p.curLvId % 97)) << text;
    EXPECT_EQ(p.strengthdata.lastrecovetime, int64_t{p.curLvId} * 1000000007) << text;
    if (p.curLvId != lastSeen) ++changes;
    lastSeen = p.curLvId;
  }
  EXPECT_GT(changes, 1);  // the children did get to save
}

TEST_F(PlayerDataTest, ASaveFromBeforeStarsLoadsWholeWithNoStarsAndKeepsTheBestFromThen) {
  fs::create_directories(dir);
  // A save as the game wrote it before stars: everything but "levelStars".
  std::string older = kNewPlayerFile;
  older.replace(older.find(R"("curLvId":1,"allLevel":1)"), 24, R"("curLvId":6,"allLevel":7)");
  older.erase(older.find(R"(,"levelStars":[])"), 16);
  ASSERT_EQ(older.find("levelStars"), std::string::npos);
  ASSERT_TRUE(host::io::writeFile(saveFile(), older));
  host::LogCapture log;
  mgr().Init();
  EXPECT_FALSE(log.contains("新玩家!"));
  EXPECT_FALSE(log.contains("lacks members")) << "an older save is not a damaged one";
  EXPECT_EQ(mgr().GetTotalLv(), 7);
  EXPECT_EQ(mgr().GetCurLv(), 6);
  for (int lv : {0, 1, 6, 7, 60, 61}) EXPECT_EQ(mgr().GetStars(lv), 0) << lv;

  struct Step {
    int lv, stars;
    bool best;
  } steps[] = {{3, 2, true},  {3, 1, false}, {3, 3, true},  {3, 3, false}, {1, 1, true},
               {0, 3, false}, {2, 0, false}, {2, 4, false}, {-1, 2, false}};
  for (const Step& st : steps) EXPECT_EQ(mgr().RecordStars(st.lv, st.stars), st.best) << st.lv << " " << st.stars;
  ASSERT_TRUE(mgr().Save());
  EXPECT_NE(onDisk().find(R"("levelStars":[1,0,3])"), std::string::npos) << onDisk();
  mgr().playerData.reset();
  mgr().Init();
  EXPECT_EQ(mgr().GetStars(3), 3);
  EXPECT_EQ(mgr().GetStars(1), 1);
  EXPECT_EQ(mgr().GetStars(2), 0);
}

TEST_F(PlayerDataTest, StarsNoWinCanEarnAreRepaired) {
  fs::create_directories(dir);
  std::string file = kNewPlayerFile;
  file.replace(file.find(R"("levelStars":[])"), 15, R"("levelStars":[5,-2,2])");
  ASSERT_TRUE(host::io::writeFile(saveFile(), file));
  host::LogCapture log;
  mgr().Init();
  EXPECT_TRUE(log.contains("save file stars out of range were repaired"));
  EXPECT_EQ(mgr().playerData->levelStars, (std::vector<int32_t>{3, 0, 2}));
}
