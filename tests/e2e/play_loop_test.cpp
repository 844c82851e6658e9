// End to end: the play loop as a new player meets it, headless, from a fresh data directory: the boot ends on the
// home page, a level is started, won or lost, and the result, pause, stamina and top-bar pages lead on, driven by
// the scripts in tests/e2e/play_loop/. inkway-logd is the log server. What the scripts cannot see (the save file,
// what reached the log server) is checked here afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

class PlayLoop : public ::testing::Test {
 protected:
  PlayLoop() {
    dir = fs::temp_directory_path() / ("inkway-e2e-loop-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    logd = std::make_unique<inkway_test::BackgroundProgram>(
        std::vector<std::string>{env("INKWAY_RUNTIME_DIR") + "/inkway-logd", "--port", "0", "--port-file",
                                 (dir / "port").string(), "--record", (dir / "requests.jsonl").string()},
        inkway_test::ProgramOutput{(dir / "logd.txt").string(), "", true});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / "port") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~PlayLoop() override {
    logd.reset();
    fs::remove_all(dir);
  }

  // Runs a headless inkway from the built tree with the script tests/e2e/play_loop/<name>.json.
  int run(const std::string& name) {
    if (!fs::exists(dir / "port")) {
      log = "inkway-logd did not come up: " + readAll(dir / "logd.txt");
      return -1;
    }
    const fs::path script = fs::path(env("INKWAY_SOURCE_DIR")) / "tests" / "e2e" / "play_loop" / (name + ".json");
    return inkway_test::runInkway(
        {"--headless", "--log-server", "http://127.0.0.1:" + std::to_string(std::stoi(readAll(dir / "port"))),
         "--script", script.string(), "--data-dir", (dir / "data").string(), "--frames", "400000"},
        dir / "log.txt", log);
  }
  nlohmann::json save() const { return nlohmann::json::parse(readAll(dir / "data" / "playerData.json")); }
  // The actions inkway-logd recorded, in order of arrival.
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    std::istringstream in(readAll(dir / "requests.jsonl"));
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      const nlohmann::json body = nlohmann::json::parse(nlohmann::json::parse(line)["body"].get<std::string>());
      if (body.contains("action")) out.push_back(body["action"]);
    }
    return out;
  }

  fs::path dir;
  std::unique_ptr<inkway_test::BackgroundProgram> logd;
  std::string log;
};

TEST_F(PlayLoop, HomeLevelOneWonNextLevelTwoPauseMutesRestartsToTheStaminaPageRefillWinAndHome) {
  ASSERT_EQ(run("home_to_level_two"), 0) << log;
  EXPECT_EQ(inkway_test::count(log, "赢了！"), 2) << log;
  // Level 2 won: level 3 is reached and is the next to play; the pause page's music face muted both switches.
  const nlohmann::json s = save();
  EXPECT_EQ(s["allLevel"], 3);
  EXPECT_EQ(s["curLvId"], 3);
  EXPECT_EQ(s["musicMute"], true);
  EXPECT_EQ(s["soundMute"], true);
  // 5, minus level 1, next, three restarts (0), refilled by 5, one restart.
  EXPECT_EQ(s["strengthdata"]["nowstrength"], 4);
  // The stamina page opened four times: offered by the top bar at the end of the boot, the restart without stamina,
  // offered again on coming home, then the top bar's add button.
  EXPECT_EQ(actions(), (std::vector<std::string>{"9006", "9006", "9006", "9006"})) << readAll(dir / "requests.jsonl");
}

TEST_F(PlayLoop, LossOpensTheFailPanelRetryRebuildsTheLevelAndHomeLeavesOnlyTheHomePage) {
  ASSERT_EQ(run("loss_retry_home"), 0) << log;
  EXPECT_EQ(inkway_test::count(log, "输了！"), 2) << log;
  const nlohmann::json s = save();
  EXPECT_EQ(s["allLevel"], 2);
  // Level 1, the retry, next: three points spent.
  EXPECT_EQ(s["strengthdata"]["nowstrength"], 2);
  // The stamina page opened only where the top bar offers it: at the end of the boot and on coming home.
  EXPECT_EQ(actions(), (std::vector<std::string>{"9006", "9006"})) << readAll(dir / "requests.jsonl");
}

TEST_F(PlayLoop, UnlimitedStaminaShows999AndRestartsSpendNothing) {
  // An unlimited period that began a minute ago, with 2 points left.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const int64_t fileTime =
      116444736000000000LL + std::chrono::duration_cast<std::chrono::seconds>(now).count() * 10000000LL - 600000000LL;
  std::ofstream(dir / "data" / "playerData.json")
      << R"({"curLvId":1,"allLevel":1,"power":5,"strengthdata":{"nowstrength":2,"lastrecovetime":0,)"
      << R"("infinitestrengthstarttime":)" << fileTime << R"(,"infinitevideotime":0}})";
  ASSERT_EQ(run("unlimited"), 0) << log;
  EXPECT_EQ(save()["strengthdata"]["nowstrength"], 2);
  EXPECT_EQ(actions(), std::vector<std::string>{}) << "the top bar offers no stamina page while stamina is unlimited";
}

}  // namespace
