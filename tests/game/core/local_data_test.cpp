#include "game/core/LocalData.h"
#include "tests/support/game_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "host/core/engine.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"
#include "host/io/prefs.h"

namespace fs = std::filesystem;

namespace {

struct BestRun {
  std::string name;
  int level = 0;
  std::vector<float> times;
  static constexpr auto Fields = std::make_tuple(Stored("name", &BestRun::name), Stored("level", &BestRun::level),
                                                 Stored("times", &BestRun::times));
};

class LocalDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        (fs::path(testing::TempDir()) / ("inkway_localdata_" + std::to_string(::getpid()) + "_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
            .string();
    fs::remove_all(dir);
    host::io::setDataDir(dir);
  }
  void TearDown() override {
    host::io::setDataDir("");
    fs::remove_all(dir);
  }
  std::string dir;
};

}  // namespace

TEST_F(LocalDataTest, IntegerIsStoredAsItsJsonTextUnderThePlayPrefix) {
  inkway_test::GameEngine engine;
  LocalData::SaveData("coins", 5, false);
  EXPECT_EQ(LocalData::GetLocalDataKey("coins"), "Play_coins");
  EXPECT_EQ(host::io::prefs().getString("Play_coins"), "5");
  EXPECT_EQ(LocalData::GetData<int>("coins"), 5);
  engine.runFrame();  // written at the end of the frame
  EXPECT_EQ(host::io::readFile(dir + "/prefs.json"), R"({"Play_coins":"5"})");
}

TEST_F(LocalDataTest, ToolsOutsideTheGameUseTheirOwnPrefix) {
  LocalData::SaveData("coins", 7);
  EXPECT_EQ(LocalData::GetLocalDataKey("coins"), "Tool_coins");
  inkway_test::GameEngine engine;
  EXPECT_EQ(LocalData::GetData<int>("coins", false, -1), -1);  // the game does not see the tool's value
}

TEST_F(LocalDataTest, AbsentKeysGiveTheDefault) {
  EXPECT_EQ(LocalData::GetData<int>("never"), 0);
  EXPECT_EQ(LocalData::GetData<int>("never", false, 42), 42);
  EXPECT_EQ(LocalData::GetData<std::string>("never", true), "");
}

TEST_F(LocalDataTest, EncipheredRecordsReadBack) {
  inkway_test::GameEngine engine;
  const BestRun run{"小明", 12, {3.5f, 0.25f}};
  LocalData::SaveData("best", run, true);
  const std::string stored = host::io::prefs().getString("Play_best");
  EXPECT_EQ(stored.find("小明"), std::string::npos);
  const BestRun back = LocalData::GetData<BestRun>("best", true);
  EXPECT_EQ(back.name, "小明");
  EXPECT_EQ(back.level, 12);
  EXPECT_EQ(back.times, (std::vector<float>{3.5f, 0.25f}));

  const BestRun* absent = nullptr;
  LocalData::SaveData("gone", absent);  // an absent record stores the empty text
  EXPECT_EQ(host::io::prefs().getString("Play_gone", "x"), "");
  EXPECT_EQ(LocalData::GetData<int>("gone", false, 3), 3);
}

TEST_F(LocalDataTest, UnreadableStoredTextReachesTheCaller) {
  inkway_test::GameEngine engine;
  LocalData::SaveData("level", 3, false);
  EXPECT_THROW(LocalData::GetData<int>("level", true), SerializationError);  // not enciphered: "Decrypt Failed!"
  host::io::prefs().setString("Play_level", "\"three\"");
  EXPECT_THROW(LocalData::GetData<int>("level"), SerializationError);
}
