#include "host/io/prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/io/data_dir.h"
#include "host/io/files.h"
#include "tests/support/quiet_log.h"

using namespace host;
using namespace host::io;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing::TempDir() + "/inkway_prefs_" + std::to_string(::getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = dir + "/prefs.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string onDisk() const { return readFile(path).value_or("<none>"); }

  std::string dir;
  std::string path;
};

}  // namespace

TEST_F(PrefsTest, ValuesKeepTheirKindAcrossASave) {
  {
    Prefs p(path);
    p.setInt("ISVIBRATE", 1);
    p.setFloat("insertAdvCd", 0.1f);
    p.setString("real-name-code", "张三|110101");
    p.setInt("Tips_12", -7);
    EXPECT_TRUE(p.save());
  }
  EXPECT_EQ(onDisk(), R"({"ISVIBRATE":1,"Tips_12":-7,"insertAdvCd":0.1,"real-name-code":"张三|110101"})");
  Prefs back(path);
  EXPECT_EQ(back.getInt("ISVIBRATE"), 1);
  EXPECT_EQ(back.getInt("Tips_12"), -7);
  EXPECT_EQ(back.getFloat("insertAdvCd"), 0.1f);
  EXPECT_EQ(back.getString("real-name-code"), "张三|110101");
}

TEST_F(PrefsTest, ReadingAbsentKeysOrAnotherKindGivesTheDefault) {
  Prefs p(path);
  p.setInt("count", 3);
  p.setString("name", "x");
  EXPECT_EQ(p.getInt("absent"), 0);
  EXPECT_EQ(p.getInt("absent", 9), 9);
  EXPECT_EQ(p.getFloat("count", 2.5f), 2.5f);
  EXPECT_EQ(p.getString("count", "d"), "d");
  EXPECT_EQ(p.getInt("name", 4), 4);
  EXPECT_TRUE(p.has("count"));
  p.setString("count", "now text");  // setting replaces the kind
  EXPECT_EQ(p.getInt("count", -1), -1);
  p.deleteKey("count");
  EXPECT_FALSE(p.has("count"));
  p.deleteAll();
  EXPECT_FALSE(p.has("name"));
}

TEST_F(PrefsTest, ChangesAreWrittenAtTheEndOfTheFrameTheyWereMadeIn) {
  Prefs p(path);
  Engine engine;
  engine.add<PrefsFlush>(p);
  p.setInt("yinsi", 1);
  EXPECT_TRUE(p.pending());
  EXPECT_FALSE(fileExists(path));
  engine.runFrame();
  EXPECT_FALSE(p.pending());
  EXPECT_EQ(onDisk(), R"({"yinsi":1})");

  p.deleteKey("yinsi");
  engine.runFrame();
  EXPECT_EQ(onDisk(), "{}");
}

TEST_F(PrefsTest, PendingChangesAreWrittenWhenTheEngineGoesAway) {
  {
    Prefs p(path);
    {
      Engine engine;
      engine.add<PrefsFlush>(p);
      p.setString("k", "v");
    }
    EXPECT_EQ(onDisk(), R"({"k":"v"})");
    p.setString("k", "w");  // no engine now: written when the Prefs goes away
  }
  EXPECT_EQ(onDisk(), R"({"k":"w"})");
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAndPreferencesStartEmpty) {
  const char* damaged[] = {"{\"ISVIBRATE\":1", "[1,2]", "\xff\xfe garbage"};
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(writeFile(path, text));
    LogCapture log;
    Prefs p(path);
    EXPECT_FALSE(p.has("ISVIBRATE"));
    EXPECT_TRUE(log.contains("kept aside as " + path + ".bad-"));
    EXPECT_FALSE(fileExists(path));
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("prefs.json.bad-", 0) == 0) {
        EXPECT_EQ(readFile(e.path().string()), std::string(text));
        fs::remove(e.path());
        ++kept;
      }
    EXPECT_EQ(kept, 1);
  }
}

TEST_F(PrefsTest, FailedWriteIsLoggedOnceAndStaysPending) {
  Prefs p(dir + "/gone/prefs.json");
  inkway_test::QuietLog log;
  p.setInt("a", 1);
  EXPECT_FALSE(p.save());
  EXPECT_FALSE(p.save());
  EXPECT_EQ(log.count("cannot save preferences"), 1);
  EXPECT_TRUE(p.pending());
  fs::create_directories(dir + "/gone");
  EXPECT_TRUE(p.save());
  EXPECT_FALSE(p.pending());
}

TEST_F(PrefsTest, GamePreferencesFollowTheDataDirectory) {
  setDataDir(dir + "/a");
  prefs().setInt("ISVIBRATE", 0);
  setDataDir(dir + "/b");
  EXPECT_FALSE(prefs().has("ISVIBRATE"));
  EXPECT_EQ(readFile(dir + "/a/prefs.json"), R"({"ISVIBRATE":0})");
  setDataDir(dir + "/a");
  EXPECT_EQ(prefs().getInt("ISVIBRATE", 1), 0);
  setDataDir("");
}
