#pragma once
// Scripted input: a JSON list of steps run in order, one step at a time, for tests and autoplay
// (inkway --script FILE; the format is described in docs/script.md).
//
// Each frame, in frame step 1, the running step's handler is called once; when it answers Done the next step starts
// in the next frame. So {"press":..}, {"move":..}, {"release":true} are three consecutive frames, and
// {"frames":N} lets N frames go by.
//
// Other parts of the game add their own steps by key before the script is loaded:
//
//   ScriptRunner::registerStep("wait_page", [](StepContext& ctx) {
//     if (ctx.frame > ctx.step.value("timeout", 600)) { ctx.fail("page never opened"); return StepResult::Done; }
//     return pageIsOpen(ctx.step["wait_page"]) ? StepResult::Done : StepResult::Continue;
//   });
//
// A step object's kind is its one key that names a registered step; its other keys are that step's parameters.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/json.h"

namespace host::input {

class InputSystem;

enum class StepResult { Done, Continue };

struct StepContext {
  InputSystem& input;
  /// The whole step object, e.g. {"press": [100, 200]}.
  const nlohmann::json& step;
  /// The step's kind (the registered key found in it).
  const std::string& kind;
  /// Calls of this step so far, 0 on its first frame.
  int frame = 0;
  /// Index of the step in the script, from 0.
  size_t index = 0;
  /// Scratch space kept across this step's frames.
  nlohmann::json& state;
  /// Logs "script <file> step <n> (<kind>): <message>" as an error and ends the run with exit code 1.
  void fail(const std::string& message);

  const std::string& source;  // the script's name, for messages
  bool& failed;
  /// Wall-clock seconds since this step's first frame (not the game's clock: a headless run's simulated time
  /// races ahead of a download, a window's frames may be slow).
  double wallSeconds = 0;
  /// For a step that waits for something to happen: whether its bound is past. The bound is "timeout" frames
  /// when the step gives them (for a check that something does NOT happen soon), otherwise "seconds" of wall-clock
  /// time, by default kWaitSeconds: long enough that only a hung run reaches it, on any machine under any load.
  /// `within` is set to how the bound reads in a message ("30 frames", "120 s").
  bool waitExpired(std::string* within = nullptr) const;

  static constexpr double kWaitSeconds = 120;
};

using StepHandler = std::function<StepResult(StepContext&)>;
/// Checks a step's parameters when the script is loaded: answers "" when they are fine, else what is wrong.
using StepValidator = std::function<std::string(const nlohmann::json& step)>;

/// True when `j` is a whole number (written without a fraction) from `least` to `most`: what a validator asks of a
/// count, a time-out or an exit code, so a value is never cut to fit (4294967296 frames is not 0 frames).
bool wholeNumberIn(const nlohmann::json& j, int64_t least, int64_t most);

/// Checks a wait step's bound: "timeout" a whole number of frames above 0, "seconds" a finite number above 0, not
/// both. Answers "" when fine.
std::string checkWaitBound(const nlohmann::json& step);

class ScriptRunner {
 public:
  /// The largest script file read, in bytes.
  static constexpr uint64_t kMaxFileBytes = uint64_t(1) << 20;

  /// Adds (or replaces) a step kind. The built-in kinds are frames, press, move, release, draw, screenshot, quit,
  /// text, key, axis and log.
  static void registerStep(const std::string& kind, StepHandler handler, StepValidator validator = {});
  static bool hasStep(const std::string& kind);
  static std::vector<std::string> stepKinds();

  /// Parses a script; on a malformed document, a non-object step or a step of no known kind, logs what and where
  /// and answers nullptr (the run should stop: nothing of a broken script is played).
  static std::unique_ptr<ScriptRunner> fromJson(std::string_view json, const std::string& sourceName);
  static std::unique_ptr<ScriptRunner> fromFile(const std::string& path);

  /// Runs the current step for this frame (InputSystem::onInput calls it).
  void runFrame(InputSystem& input);
  bool finished() const { return m_index >= m_steps.size(); }
  size_t stepIndex() const { return m_index; }
  size_t stepCount() const { return m_steps.size(); }
  /// True once a step has failed.
  bool failed() const { return m_failed; }

 private:
  struct Step {
    nlohmann::json json;
    std::string kind;
  };
  std::string m_source;
  std::vector<Step> m_steps;
  size_t m_index = 0;
  int m_frame = 0;
  nlohmann::json m_state;
  double m_stepStarted = 0;  // wall-clock seconds when the running step got its first frame
  bool m_failed = false;
};

}  // namespace host::input
