// End to end: the settings and tools pages from the home page, headless, from a fresh data directory, driven by the
// scripts in tests/e2e/settings_tools/, with inkway-docs serving the legal documents on 127.0.0.1. Music and
// vibration switched off are in the save and the preferences afterwards and are what the settings page shows after a
// restart; the agreement link fetched the user agreement from inkway-docs; the tools page's rewarded test logs its
// result.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/inkway_run.h"
#include "tests/support/process.h"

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
    docs = std::make_unique<inkway_test::BackgroundProgram>(
        std::vector<std::string>{env("INKWAY_RUNTIME_DIR") + "/inkway-docs", "--port", "0", "--port-file",
                                 (dir / "docs-port").string(), "--record", (dir / "documents.jsonl").string()},
        inkway_test::ProgramOutput{(dir / "docs.txt").string(), "", true});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / "docs-port") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~SettingsTools() override {
    docs.reset();
    fs::remove_all(dir);
  }

  // Runs a headless inkway with the script tests/e2e/settings_tools/<name>.json on this test's data directory.
  int run(const std::string& name) {
    if (!fs::exists(dir / "docs-port")) {
      log = "inkway-docs did not come up: " + readAll(dir / "docs.txt");
      return -1;
    }
    const fs::path script = fs::path(env("INKWAY_SOURCE_DIR")) / "tests" / "e2e" / "settings_tools" / (name + ".json");
    return inkway_test::runInkway(
        {"--headless", "--log-server", "none", "--legal-host",
         "http://127.0.0.1:" + std::to_string(std::stoi(readAll(dir / "docs-port"))), "--script", script.string(),
         "--data-dir", (dir / "data").string(), "--frames", "400000"},
        dir / "log.txt", log);
  }
  nlohmann::json file(const char* name) const { return nlohmann::json::parse(readAll(dir / "data" / name)); }
  // The paths inkway-docs was asked for, in order.
  std::vector<std::string> documents() const {
    std::vector<std::string> out;
    std::istringstream in(readAll(dir / "documents.jsonl"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line)["path"]);
    return out;
  }

  fs::path dir;
  std::unique_ptr<inkway_test::BackgroundProgram> docs;
  std::string log;
};

TEST_F(SettingsTools, SwitchesOffStayOffAfterARestartTheAgreementLinkOpensTheAgreementAndTheRewardedTestLogs) {
  ASSERT_EQ(run("switch_off"), 0) << log;
  EXPECT_EQ(file("playerData.json")["musicMute"], true);
  EXPECT_EQ(file("playerData.json")["soundMute"], false);
  EXPECT_EQ(file("prefs.json")["ISVIBRATE"], 0);
  EXPECT_EQ(inkway_test::count(log, "] False\n"), 1) << "vibration's new value, once";
  EXPECT_EQ(inkway_test::count(log, "-->视频播放完成:True"), 1) << log;
  EXPECT_EQ(documents(), std::vector<std::string>{"/app/common/agreement.html"}) << readAll(dir / "documents.jsonl");
  ASSERT_EQ(run("reopen"), 0) << log;
}

}  // namespace
