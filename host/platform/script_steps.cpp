#include "host/platform/script_steps.h"

#include "host/input/script.h"
#include "host/platform/messages.h"

namespace host::platform {

void RegisterPlatformScriptSteps() {
  input::ScriptRunner::registerStep(
      "platform_message",
      [](input::StepContext& c) {
        const nlohmann::json& m = c.step["platform_message"];
        messages().post(m["target"].get<std::string>(), m["method"].get<std::string>(), m.value("text", ""));
        return input::StepResult::Done;
      },
      [](const nlohmann::json& s) -> std::string {
        const nlohmann::json& m = s["platform_message"];
        if (!m.is_object() || !m.contains("target") || !m["target"].is_string() || !m.contains("method") ||
            !m["method"].is_string())
          return "\"platform_message\" needs {\"target\": node name, \"method\": name, \"text\": text}";
        if (m.contains("text") && !m["text"].is_string()) return "\"text\" must be a text";
        return "";
      });
}

}  // namespace host::platform
