// End to end: the inkway executable starts from a small boot scene that opens the message box, and a script checks
// its texts and clicks OK, through real pointer events, the UI event system and the page manager.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/render/png_io.h"
#include "tests/support/inkway_run.h"

namespace fs = std::filesystem;

namespace {

using inkway_test::count;
using inkway_test::env;
using inkway_test::readAll;

class MessageBoxRun : public ::testing::Test {
 protected:
  MessageBoxRun() {
    dir = fs::temp_directory_path() / ("inkway-e2e-box-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  ~MessageBoxRun() override { fs::remove_all(dir); }

  // Runs inkway on the message box scene with `script` (its "@SHOT@" replaced by the screenshot path); answers the
  // exit code and leaves the log in `log`.
  int run(std::string script, bool headless = true) {
    for (size_t at = script.find("@SHOT@"); at != std::string::npos; at = script.find("@SHOT@"))
      script.replace(at, 6, (dir / "shot.png").string());
    std::ofstream(dir / "script.json") << script;
    const std::string source = env("INKWAY_SOURCE_DIR");
    std::vector<std::string> args{"--boot-scene", source + "/tests/e2e/message_box/boot.scene.json",
                                  "--script",     (dir / "script.json").string(),
                                  "--data-dir",   (dir / "data").string(),
                                  "--frames",     "2000"};
    if (headless) args.push_back("--headless");
    return inkway_test::runInkway(std::move(args), dir / "log.txt", log);
  }

  std::string scriptFile() const { return readAll(env("INKWAY_SOURCE_DIR") + "/tests/e2e/message_box/script.json"); }

  fs::path dir;
  std::string log;
};

TEST_F(MessageBoxRun, ScriptChecksTheTextsClicksOkAndThePlayersRecordIsSaved) {
  // A record written by hand (spaced out, level 7): the page closing rewrites it in the game's compact form.
  std::ofstream(dir / "data" / "playerData.json") << "{ \"curLvId\": 7, \"allLevel\": 7 }\n";
  ASSERT_EQ(run(scriptFile()), 0) << log;
  EXPECT_EQ(count(log, "message box: OK"), 1) << log;
  EXPECT_EQ(count(log, "message box: Cancel"), 0);
  const std::string saved = readAll(dir / "data" / "playerData.json");
  EXPECT_NE(saved.find("\"curLvId\":7,"), std::string::npos) << saved;
}

TEST_F(MessageBoxRun, FailedStepEndsTheRunWithAnErrorNamingTheStep) {
  struct Case {
    const char* script;
    const char* logged;
  };
  const Case cases[] = {
      {R"([{"wait_page": "PageWanted"}, {"expect_text": {"node": "PageWanted/m_title", "equals": "错误"}}])",
       R"(step 2 (expect_text): "PageWanted/m_title" shows "提示", expected "错误")"},
      {R"([{"wait_page": "PageWanted"}, {"click": "PageWanted/m_nothing"}])",
       R"(step 2 (click): no node "PageWanted/m_nothing" under the page manager)"},
      {R"([{"wait_page": "PageSetting", "timeout": 30}])",
       "step 1 (wait_page): PageSetting did not open within 30 frames"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(run(c.script), 0) << c.script;
    EXPECT_NE(log.find(c.logged), std::string::npos) << "expected: " << c.logged << "\nlog:\n" << log;
    EXPECT_EQ(count(log, "message box: OK"), 0);
  }
}

TEST_F(MessageBoxRun, ScreenshotInAWindowShowsTheDialog) {
  if (env("DISPLAY").empty()) GTEST_SKIP() << "needs a display (CTest runs this under xvfb-run)";
  ASSERT_EQ(run(scriptFile(), /*headless=*/false), 0) << log;
  auto shot = host::render::readPng((dir / "shot.png").string());
  ASSERT_TRUE(shot.has_value());
  const fs::path keep = env("INKWAY_E2E_SHOTS");
  if (!keep.empty()) fs::copy_file(dir / "shot.png", keep / "message_box.png", fs::copy_options::overwrite_existing);
  // Sample the panel's cream face beside the message and the dimmed backdrop near a corner.
  auto pixel = [&](float fx, float fy) {
    return shot->pixel(static_cast<int>(fx * static_cast<float>(shot->width)),
                       static_cast<int>(fy * static_cast<float>(shot->height)));
  };
  const auto panel = pixel(0.5f, 0.56f);
  const auto backdrop = pixel(0.05f, 0.05f);
  EXPECT_GT(panel.r, 0.9f);
  EXPECT_GT(panel.g, 0.85f);
  EXPECT_LT(backdrop.r + backdrop.g + backdrop.b, panel.r + panel.g + panel.b - 0.8f);
}

}  // namespace
