// Scripted input: steps run one a frame, the pointer's went-down / went-up frames, the draw step, steps registered
// from elsewhere, and scripts that are refused before anything plays.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/input/frontend.h"
#include "host/input/input.h"
#include "host/input/script.h"
#include "host/render/screen.h"
#include "tests/support/quiet_log.h"

using namespace host;
using namespace host::input;

namespace {

struct FrameRecord {
  int64_t frame;
  bool down, up, held;
  Vec2 position;
  int touches;
  std::string text;
  float vertical;
};

// Records what game code sees of the input in its update.
struct Recorder : Component {
  std::vector<FrameRecord>* out = nullptr;
  void update() override {
    out->push_back({time().frameCount, pointerWentDown(), pointerWentUp(), pointerHeld(), pointerPosition(),
                    touchCount(), typedText(), axis("Vertical")});
  }
};

struct ScriptRun {
  explicit ScriptRun(const std::string& json) {
    auto script = ScriptRunner::fromJson(json, "test.json");
    EXPECT_NE(script, nullptr);
    input.setScript(std::move(script));
    engine.createNode("Recorder")->addComponent<Recorder>()->out = &frames;
  }
  const FrameRecord& at(int64_t frame) const {
    for (auto& f : frames)
      if (f.frame == frame) return f;
    throw std::out_of_range("frame not recorded");
  }
  Engine engine;
  InputSystem& input = engine.add<InputSystem>();
  std::vector<FrameRecord> frames;
};

TEST(Script, PressMoveAndReleaseArriveOnConsecutiveFramesAndQuitEndsTheRun) {
  ScriptRun run(R"([{"frames": 2}, {"press": [100, 200]}, {"move": [150, 250]}, {"release": true},
                    {"quit": true}])");
  EXPECT_EQ(run.engine.run(100), 0);
  EXPECT_EQ(run.engine.time().frameCount, 6);
  const FrameRecord &f1 = run.at(1), &f3 = run.at(3), &f4 = run.at(4), &f5 = run.at(5), &f6 = run.at(6);
  EXPECT_FALSE(f1.down || f1.held);
  EXPECT_TRUE(f3.down && f3.held && !f3.up);
  EXPECT_EQ(f3.position, Vec2(100, 200));
  EXPECT_EQ(f3.touches, 1);
  EXPECT_TRUE(!f4.down && f4.held && !f4.up);
  EXPECT_EQ(f4.position, Vec2(150, 250));
  EXPECT_TRUE(f5.up && !f5.held && !f5.down);
  EXPECT_EQ(f5.position, Vec2(150, 250));
  EXPECT_EQ(f5.touches, 0);
  EXPECT_FALSE(f6.up);
  EXPECT_TRUE(run.input.script()->finished());
}

TEST(Script, DrawPressesOnTheFirstPointMovesOnePointAFrameThenReleases) {
  ScriptRun run(R"([{"draw": [[10, 10], [20, 15], [30, 20]]}])");
  run.engine.run(6);
  EXPECT_TRUE(run.at(1).down);
  EXPECT_EQ(run.at(1).position, Vec2(10, 10));
  EXPECT_EQ(run.at(2).position, Vec2(20, 15));
  EXPECT_EQ(run.at(3).position, Vec2(30, 20));
  EXPECT_TRUE(run.at(3).held);
  EXPECT_TRUE(run.at(4).up);
  EXPECT_FALSE(run.at(5).held);
}

TEST(Script, TextAndAxisStepsReachTheGame) {
  ScriptRun run(R"([{"text": "张三"}, {"axis": {"Vertical": 1}}, {"frames": 2}, {"axis": {"Vertical": null}}])");
  run.engine.run(6);
  EXPECT_EQ(run.at(1).text, "张三");
  EXPECT_EQ(run.at(2).text, "");
  EXPECT_EQ(run.at(1).vertical, 0);
  EXPECT_EQ(run.at(2).vertical, 1);
  EXPECT_EQ(run.at(4).vertical, 1);
  EXPECT_EQ(run.at(5).vertical, 0);
}

TEST(Script, StepsRegisteredElsewhereRunAndCanFailTheRun) {
  int calls = 0;
  ScriptRunner::registerStep("wait_calls", [&](StepContext& c) {
    ++calls;
    if (c.frame == c.step.value("fail_at", -1)) {
      c.fail("gave up waiting");
      return StepResult::Done;
    }
    return c.frame + 1 >= c.step["wait_calls"].get<int>() ? StepResult::Done : StepResult::Continue;
  });
  {
    ScriptRun run(R"([{"wait_calls": 3}, {"quit": 4}])");
    EXPECT_EQ(run.engine.run(100), 4);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(run.engine.time().frameCount, 4);
  }
  inkway_test::QuietLog log;
  ScriptRun run(R"([{"wait_calls": 10, "fail_at": 1}, {"quit": true}])");
  EXPECT_EQ(run.engine.run(100), 1);
  EXPECT_TRUE(run.input.script()->failed());
  EXPECT_TRUE(log.contains("script test.json step 1 (wait_calls): gave up waiting"));
}

// A wait that never comes true ends at its bound: "timeout" frames when given, else wall-clock seconds however fast
// or slow the frames are (a headless run's frames race ahead of anything they wait for).
TEST(Script, AWaitEndsAtItsBoundInFramesOrInWallClockSeconds) {
  ScriptRunner::registerStep(
      "wait_never",
      [](StepContext& c) {
        if (std::string within; c.waitExpired(&within)) {
          c.fail("nothing came within " + within);
          return StepResult::Done;
        }
        return StepResult::Continue;
      },
      checkWaitBound);
  {
    inkway_test::QuietLog log;
    ScriptRun run(R"([{"wait_never": true, "timeout": 3}, {"quit": true}])");
    EXPECT_EQ(run.engine.run(1000), 1);
    EXPECT_EQ(run.engine.time().frameCount, 3);
    EXPECT_TRUE(log.contains("step 1 (wait_never): nothing came within 3 frames"));
  }
  inkway_test::QuietLog log;
  ScriptRun run(R"([{"wait_never": true, "seconds": 0.05}, {"quit": true}])");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(run.engine.run(-1), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
  EXPECT_TRUE(log.contains("step 1 (wait_never): nothing came within 0.05 s"));

  const std::pair<const char*, const char*> bounds[] = {
      {R"({"timeout": 0})", "\"timeout\" must be a whole number of frames above 0"},
      {R"({"timeout": 4294967296})", "\"timeout\" must be a whole number of frames above 0"},
      {R"({"seconds": 0})", "\"seconds\" must be a number of seconds above 0"},
      {R"({"seconds": "10"})", "\"seconds\" must be a number of seconds above 0"},
      {R"({"seconds": 1, "timeout": 60})", "not both"},
      {R"({"seconds": 2.5})", ""},
      {R"({})", ""},
  };
  for (const auto& [step, error] : bounds) {
    const std::string said = checkWaitBound(nlohmann::json::parse(step));
    if (*error)
      EXPECT_NE(said.find(error), std::string::npos) << step << ": " << said;
    else
      EXPECT_EQ(said, "") << step;
  }
}

TEST(Script, BrokenScriptsAreRefusedSayingWhereAndWhat) {
  struct Case {
    const char* json;
    const char* logged;
  };
  const Case cases[] = {
      {R"({"frames": 1})", "not a JSON list of steps"},
      {R"([{"frames": 1}, 5])", "step 2: a step is an object"},
      {R"([{"jump": true}])", "step 1: no known kind of step"},
      {R"([{"press": [1, 2], "move": [3, 4]}])", "names two kinds of step"},
      {R"([{"press": [1]}])", "step 1 (press): \"press\" needs a point"},
      {R"([{"frames": -1}])", "\"frames\" needs a whole number"},
      {R"([{"draw": [[1, 2], "x"]}])", "not a point"},
      {R"([{"key": "F13"}])", "\"key\" needs a key name"},
      {R"([{"screenshot": ""}])", "needs a file name"},
      // Numbers are never cut to fit: 2^32 frames is not 0 frames, exit code 256 is not 0.
      {R"([{"frames": 4294967296}])", "\"frames\" needs a whole number"},
      {R"([{"frames": 0}])", "\"frames\" needs a whole number of frames (1 or more)"},
      {R"([{"frames": 18446744073709551615}])", "\"frames\" needs a whole number"},
      {R"([{"frames": 2.5}])", "\"frames\" needs a whole number"},
      {R"([{"quit": 256}])", "\"quit\" needs true or an exit code 0..255"},
      {R"([{"quit": -1}])", "\"quit\" needs true or an exit code 0..255"},
      {R"([{"press": [1e39, 2]}])", "\"press\" needs a point"},
  };
  inkway_test::QuietLog quiet;
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(ScriptRunner::fromJson(c.json, "bad.json"), nullptr) << c.json;
    EXPECT_TRUE(log.contains(c.logged)) << c.json
                                        << " logged: " << (log.entries().empty() ? "" : log.entries()[0].message);
  }
}

// What a step would have typed never reaches the log through a script that is refused.
TEST(Script, ARefusedScriptNamesTheKeysOfABadStepButNotItsValues) {
  inkway_test::QuietLog quiet;
  for (const char* json : {R"([{"txet": "11010519491231002X"}])", R"([{"frames": 1}, "11010519491231002X"])"}) {
    LogCapture log;
    EXPECT_EQ(ScriptRunner::fromJson(json, "bad.json"), nullptr) << json;
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.count("11010519491231002X"), 0) << log.entries()[0].message;
  }
  LogCapture log;
  ScriptRunner::fromJson(R"([{"txet": "secret"}])", "bad.json");
  EXPECT_TRUE(log.contains(R"(step 1: no known kind of step among its keys "txet")"));
}

// A script nested 100,000 deep is refused like any malformed script, without running the reader out of stack.
TEST(Script, AScriptNestedFarTooDeepIsRefused) {
  inkway_test::QuietLog log;
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(ScriptRunner::fromJson(deep, "deep.json"), nullptr);
  EXPECT_TRUE(log.contains("not a JSON list of steps"));
  const std::string deepStep = R"([{"log": )" + std::string(100000, '[') + std::string(100000, ']') + "}]";
  EXPECT_EQ(ScriptRunner::fromJson(deepStep, "deep.json"), nullptr);
}

TEST(Pointer, AQuickClickWithinOneFrameIsSeenDownThenUpOnTwoFrames) {
  InputSystem input;
  input.pressPointer({5, 6});
  input.movePointer({7, 8});
  input.releasePointer();
  input.onInput();
  EXPECT_TRUE(input.pointerWentDown());
  EXPECT_FALSE(input.pointerWentUp());
  EXPECT_EQ(input.pointerPosition(), Vec2(7, 8));
  input.onInput();
  EXPECT_FALSE(input.pointerWentDown());
  EXPECT_TRUE(input.pointerWentUp());
  input.onInput();
  EXPECT_FALSE(input.pointerWentUp() || input.pointerHeld());
}

TEST(Frontend, HeadlessRunPlaysItsScriptAndReportsTheScreenshotItCannotTake) {
  const auto file = std::filesystem::temp_directory_path() / ("inkway_script_" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"([{"press": [1, 1]}, {"release": true}, {"quit": true}])";
  FrontendOptions opts;
  opts.headless = true;
  opts.screen = "1080x2340";
  opts.script = file.string();
  opts.screenshot = "/nonexistent/never.png";
  inkway_test::QuietLog log;
  auto front = Frontend::open(opts);
  ASSERT_NE(front, nullptr);
  EXPECT_FALSE(front->windowed());
  Engine engine;
  engine.adopt(std::move(front)).attach(engine, -1);
  EXPECT_EQ(engine.run(50), 0);
  EXPECT_EQ(engine.time().frameCount, 3);
  EXPECT_EQ(render::Screen::width(), 1080);
  EXPECT_TRUE(log.contains("screenshot /nonexistent/never.png not written: this run draws nothing"));
  std::filesystem::remove(file);
  render::Screen::setSize(host::kReferenceWidth, host::kReferenceHeight);
}

TEST(Frontend, ABrokenScriptEndsTheRunWithCodeTwoBeforeAnyOfItPlays) {
  const auto file = std::filesystem::temp_directory_path() / ("inkway_bad_" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"([{"press": [1, 1]}, {"teleport": true}])";
  FrontendOptions opts;
  opts.headless = true;
  opts.script = file.string();
  inkway_test::QuietLog log;
  auto front = Frontend::open(opts);
  ASSERT_NE(front, nullptr);
  Engine engine;
  Frontend& attached = engine.adopt(std::move(front));
  attached.attach(engine, -1);
  EXPECT_EQ(engine.run(50), 2);
  EXPECT_EQ(engine.time().frameCount, 1);
  EXPECT_FALSE(attached.input().pointerHeld());
  EXPECT_TRUE(log.contains("step 2: no known kind of step"));
  std::filesystem::remove(file);
}

TEST(Frontend, UnusableOptionsAreRefused) {
  inkway_test::QuietLog log;
  FrontendOptions badScreen;
  badScreen.headless = true;
  badScreen.screen = "wide";
  EXPECT_EQ(Frontend::open(badScreen), nullptr);
  FrontendOptions missingScript;
  missingScript.headless = true;
  missingScript.script = "/nonexistent/script.json";
  EXPECT_EQ(Frontend::open(missingScript), nullptr);
  EXPECT_TRUE(log.contains("--screen wide: expected WIDTHxHEIGHT"));
  EXPECT_TRUE(log.contains("script /nonexistent/script.json: cannot read the file"));
}

}  // namespace
