#include "game/flow/FlowScriptSteps.h"

#include <limits>
#include <string>

#include "host/core/engine.h"
#include "host/input/script.h"

namespace {

using host::input::StepContext;
using host::input::StepResult;

constexpr int kDefaultWaitFrames = 600;

StepResult waitScene(StepContext& c) {
  const std::string name = c.step["wait_scene"].get<std::string>();
  host::Scene* active = host::engine().activeScene();
  if (active && active->name() == name) return StepResult::Done;
  const int timeout = c.step.value("timeout", kDefaultWaitFrames);
  if (c.frame >= timeout) {
    c.fail("scene " + name + " was not open within " + std::to_string(timeout) +
           " frames (active: " + (active ? active->name() : std::string("none")) + ")");
    return StepResult::Done;
  }
  return StepResult::Continue;
}

std::string checkWaitScene(const nlohmann::json& s) {
  if (!s["wait_scene"].is_string()) return "\"wait_scene\" needs a scene name";
  if (s.contains("timeout") && !host::input::wholeNumberIn(s["timeout"], 1, std::numeric_limits<int>::max()))
    return "\"timeout\" must be a whole number of frames above 0";
  return "";
}

}  // namespace

void RegisterFlowScriptSteps() { host::input::ScriptRunner::registerStep("wait_scene", waitScene, checkWaitScene); }
