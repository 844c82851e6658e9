#include "game/telemetry/TelemetryScriptSteps.h"

#include <chrono>
#include <optional>
#include <string>

#include "game/telemetry/HTTP.h"
#include "host/input/script.h"

namespace {

using host::input::ScriptRunner;
using host::input::StepContext;
using host::input::StepResult;

constexpr const char* kActionNames[] = {"OpenPageRead",       "OpenPageGame",     "OpenPageGameOver", "OpenPageRelive",
                                        "OpenPageUnlockHero", "OpenPageStrength", "OpenPageTryEquip", "OpenPageRank",
                                        "ChoseHero",          "UnlockHero"};

std::optional<NormalActionType> actionNamed(const std::string& name) {
  for (int i = 0; i < static_cast<int>(std::size(kActionNames)); ++i)
    if (name == kActionNames[i]) return static_cast<NormalActionType>(i);
  return std::nullopt;
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

void RegisterTelemetryScriptSteps() {
  ScriptRunner::registerStep(
      "action_log",
      [](StepContext& c) {
        HTTP::NormalActionLog(*actionNamed(c.step["action_log"].get<std::string>()), c.step.value("commonData", ""));
        return StepResult::Done;
      },
      [](const nlohmann::json& s) -> std::string {
        if (!s["action_log"].is_string() || !actionNamed(s["action_log"].get<std::string>()))
          return "\"action_log\" needs a NormalActionType name such as \"OpenPageStrength\"";
        if (s.contains("commonData") && !s["commonData"].is_string()) return "\"commonData\" must be a text";
        return "";
      });
  ScriptRunner::registerStep("telemetry_login", [](StepContext&) {
    HTTP::Login();
    return StepResult::Done;
  });
  ScriptRunner::registerStep(
      "wait_telemetry",
      [](StepContext& c) {
        // Requests take real time while headless frames race: the limit is in real seconds.
        if (c.frame == 0) c.state["until"] = now() + c.step.value("seconds", host::input::StepContext::kWaitSeconds);
        if (HTTP::InFlight() == 0) return StepResult::Done;
        if (now() > c.state["until"].get<double>()) {
          c.fail(std::to_string(HTTP::InFlight()) + " telemetry requests still running");
          return StepResult::Done;
        }
        return StepResult::Continue;
      },
      [](const nlohmann::json& s) -> std::string {
        if (s.contains("seconds") && (!s["seconds"].is_number() || s["seconds"].get<double>() <= 0))
          return "\"seconds\" must be a number above 0";
        return "";
      });
}
