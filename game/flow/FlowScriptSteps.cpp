#include "game/flow/FlowScriptSteps.h"

#include <limits>
#include <string>

#include "host/core/engine.h"
#include "host/input/script.h"

namespace {

using host::input::StepContext;
using host::input::StepResult;

StepResult waitScene(StepContext& c) {
  const std::string name = c.step["wait_scene"].get<std::string>();
  host::Scene* active = host::engine().activeScene();
  if (active && active->name() == name) return StepResult::Done;
  if (std::string within; c.waitExpired(&within)) {
    c.fail("scene " + name + " was not open within " + within +
           " (active: " + (active ? active->name() : std::string("none")) + ")");
    return StepResult::Done;
  }
  return StepResult::Continue;
}

std::string checkWaitScene(const nlohmann::json& s) {
  if (!s["wait_scene"].is_string()) return "\"wait_scene\" needs a scene name";
  return host::input::checkWaitBound(s);
}

}  // namespace

void RegisterFlowScriptSteps() { host::input::ScriptRunner::registerStep("wait_scene", waitScene, checkWaitScene); }
