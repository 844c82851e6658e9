// End to end: the settings and tools pages from the home page, headless, from a fresh data directory, driven by the
// scripts in tests/e2e/settings_tools/. Music and vibration switched off are in the save and the preferences
// afterwards and are what the settings page shows after a restart; the tools page's rewarded test logs its result.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/inkway_run.h"

namespace fs = std::filesystem;

namespace {

using inkway_test::env;
using inkway_test::readAll;

class SettingsTools : public ::testing::Test {
 protected:
  SettingsTools() {
    dir = fs::temp_directory_path() / ("inkway-e2e-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  ~SettingsTools() override { fs::remove_all(dir); }

  // Runs a headless inkway with the script tests/e2e/settings_tools/<name>.json on this test's data directory.
  int run(const std::string& name) {
    const fs::path script = fs::path(env("INKWAY_SOURCE_DIR")) / "tests" / "e2e" / "settings_tools" / (name + ".json");
    return inkway_test::runInkway({"--headless", "--log-server", "none", "--script", script.string(), "--data-dir",
                                   (dir / "data").string(), "--frames", "400000"},
                                  dir / "log.txt", log);
  }
  nlohmann::json file(const char* name) const { return nlohmann::json::parse(readAll(dir / "data" / name)); }

  fs::path dir;
  std::string log;
};

TEST_F(SettingsTools, MusicAndVibrationSwitchedOffStayOffAfterARestartAndTheRewardedTestLogsItsResult) {
  ASSERT_EQ(run("switch_off"), 0) << log;
  EXPECT_EQ(file("playerData.json")["musicMute"], true);
  EXPECT_EQ(file("playerData.json")["soundMute"], false);
  EXPECT_EQ(file("prefs.json")["ISVIBRATE"], 0);
  EXPECT_EQ(inkway_test::count(log, "] False\n"), 1) << "vibration's new value, once";
  EXPECT_EQ(inkway_test::count(log, "-->视频播放完成:True"), 1) << log;
  EXPECT_EQ(inkway_test::count(log, "user agreement"), 1) << "the agreement link was followed";
  ASSERT_EQ(run("reopen"), 0) << log;
}

}  // namespace
