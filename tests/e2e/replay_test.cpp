// End to end: an attempt recorded in a window at 30 frames a second replays to the same outcome at the same fixed
// step headless and in windows at 30 and 240 frames a second; a record changed by hand does not, and a file that is
// not a record is a usage error. Runs under a virtual X server (CTest starts it with xvfb-run).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/level/AttemptRecord.h"
#include "tests/support/inkway_run.h"

namespace fs = std::filesystem;

namespace {

using inkway_test::count;
using inkway_test::env;

class ReplayRun : public ::testing::Test {
 protected:
  ReplayRun() {
    dir = fs::temp_directory_path() / ("inkway-e2e-replay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ReplayRun() override { fs::remove_all(dir); }

  int run(std::vector<std::string> args) {
    args.insert(args.end(), {"--data-dir", (dir / "data").string()});
    return inkway_test::runInkway(std::move(args), dir / "log.txt", log);
  }
  // The attempt files in the data directory's replay folder.
  std::vector<fs::path> records() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir / "data" / "replays", ec)) out.push_back(e.path());
    return out;
  }

  fs::path dir;
  std::string log;
};

TEST_F(ReplayRun, AttemptRecordedInAWindowReplaysAlikeHeadlessAndAtThirtyAndTwoHundredFortyFps) {
  // Drawn with the pointer in a window at 30 frames a second, as a player would.
  std::ofstream(dir / "draw.json") << R"([{"wait_level": 1}, {"draw_guide": true}, {"wait_page": "PageGameOver"}, {"quit": true}])";
  ASSERT_EQ(run({"--level", "1", "--fps", "30", "--script", (dir / "draw.json").string()}), 0) << log;
  ASSERT_EQ(records().size(), 1u) << log;
  const std::string file = records()[0].string();
  AttemptRecord recorded;
  std::string error;
  ASSERT_TRUE(AttemptRecord::read(file, recorded, error)) << error;
  EXPECT_EQ(recorded.level, 1);
  EXPECT_EQ(recorded.outcome, "won");
  EXPECT_GT(recorded.blocks.size(), 5u);
  EXPECT_GT(recorded.releaseStep, recorded.blocks.back().step - 1);

  const std::string same = "recorded won at step " + std::to_string(recorded.outcomeStep) + " (the same)";
  const std::vector<std::vector<std::string>> runs{
      {"--headless"}, {"--headless", "--fps", "240"}, {"--fps", "30"}, {"--fps", "240"}};
  for (const auto& extra : runs) {
    std::vector<std::string> args{"--replay", file};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(run(args), 0) << extra.back() << "\n" << log;
    EXPECT_EQ(count(log, "replay: won at step " + std::to_string(recorded.outcomeStep) + "; " + same), 1)
        << extra.back() << "\n"
        << log;
  }
  EXPECT_EQ(records().size(), 1u) << "a replay is not recorded as a new attempt";

  // The same record with its outcome moved one step on: the replay says so and fails.
  AttemptRecord moved = recorded;
  ++moved.outcomeStep;
  std::ofstream(dir / "moved.json") << moved.toJson();
  EXPECT_EQ(run({"--headless", "--replay", (dir / "moved.json").string()}), 1) << log;
  EXPECT_EQ(count(log, "(different)"), 1) << log;
}

TEST_F(ReplayRun, AFileThatIsNotARecordIsAUsageError) {
  std::ofstream(dir / "bad.json") << R"({"format": 1, "level": 1, "blocks": "none"})";
  EXPECT_EQ(run({"--headless", "--replay", (dir / "bad.json").string()}), 2);
}

}  // namespace
