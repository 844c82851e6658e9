#include "host/platform/script_steps.h"

#include "host/input/script.h"
#include "host/platform/messages.h"
#include "host/platform/web_view.h"

#include <chrono>

namespace host::platform {

namespace {

// Real seconds since the step began (kept in the step's scratch state).
double secondsInStep(input::StepContext& c) {
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (!c.state.contains("since")) c.state["since"] = now;
  return now - c.state["since"].get<double>();
}

std::string checkSeconds(const nlohmann::json& s) {
  if (s.contains("seconds") && (!s["seconds"].is_number() || s["seconds"].get<double>() <= 0))
    return "\"seconds\" needs a positive number of real seconds";
  return "";
}

input::StepResult platformMessageStep(input::StepContext& c) {
  const nlohmann::json& m = c.step["platform_message"];
  messages().post(m["target"].get<std::string>(), m["method"].get<std::string>(), m.value("text", ""));
  return input::StepResult::Done;
}

std::string checkPlatformMessage(const nlohmann::json& s) {
  const nlohmann::json& m = s["platform_message"];
  if (!m.is_object() || !m.contains("target") || !m["target"].is_string() || !m.contains("method") ||
      !m["method"].is_string())
    return "\"platform_message\" needs {\"target\": node name, \"method\": name, \"text\": text}";
  if (m.contains("text") && !m["text"].is_string()) return "\"text\" must be a text";
  return "";
}

input::StepResult expectWebViewStep(input::StepContext& c) {
  const nlohmann::json& e = c.step["expect_web_view"];
  WebView* view = findWebView();
  if (!view) {
    c.fail("the game has no web view");
    return input::StepResult::Done;
  }
  if (e.contains("open") && e["open"].get<bool>() != view->isOpen())
    c.fail(std::string("the web view is ") + (view->isOpen() ? "open" : "closed"));
  else if (e.contains("url") && e["url"].get<std::string>() != view->url())
    c.fail("the web view shows \"" + view->url() + "\", expected \"" + e["url"].get<std::string>() + "\"");
  else if (e.contains("margins")) {
    const WebMargins m = view->margins();
    const std::vector<int> want = e["margins"].get<std::vector<int>>();
    if (want != std::vector<int>{m.top, m.bottom, m.left, m.right})
      c.fail("the web view's margins are top " + std::to_string(m.top) + ", bottom " + std::to_string(m.bottom) +
             ", left " + std::to_string(m.left) + ", right " + std::to_string(m.right) + "; expected " +
             e["margins"].dump());
  }
  return input::StepResult::Done;
}

std::string checkExpectWebView(const nlohmann::json& s) {
  const nlohmann::json& e = s["expect_web_view"];
  if (!e.is_object()) return "\"expect_web_view\" needs {\"open\": ..., \"url\": ..., \"margins\": [t, b, l, r]}";
  if (e.contains("open") && !e["open"].is_boolean()) return "\"open\" must be true or false";
  if (e.contains("url") && !e["url"].is_string()) return "\"url\" must be a text";
  if (e.contains("margins")) {
    const nlohmann::json& m = e["margins"];
    if (!m.is_array() || m.size() != 4) return "\"margins\" needs [top, bottom, left, right] in pixels";
    for (const auto& v : m)
      if (!v.is_number_integer()) return "\"margins\" needs whole pixels";
  }
  return "";
}

input::StepResult waitWebViewStep(input::StepContext& c) {
  WebView* view = findWebView();
  const bool wantClosed = c.step["wait_web_view"] == "closed";
  if (view && (wantClosed ? !view->isOpen() : (view->isOpen() && view->loaded()))) return input::StepResult::Done;
  if (secondsInStep(c) > c.step.value("seconds", input::StepContext::kWaitSeconds)) {
    c.fail(wantClosed ? "the web view did not close" : "the web view did not load its address");
    return input::StepResult::Done;
  }
  return input::StepResult::Continue;
}

std::string checkWaitWebView(const nlohmann::json& s) {
  if (s["wait_web_view"] != "loaded" && s["wait_web_view"] != "closed")
    return "\"wait_web_view\" needs \"loaded\" or \"closed\"";
  return checkSeconds(s);
}

input::StepResult webViewSnapshotStep(input::StepContext& c) {
  WebView* view = findWebView();
  const std::string file = c.step["web_view_snapshot"].get<std::string>();
  if (!view || !view->isOpen() || view->showingAs() != WebViewMode::Window) {
    c.fail("no web view window is showing");
    return input::StepResult::Done;
  }
  if (!c.state.contains("asked") && view->loaded()) {
    if (!view->RequestSnapshot(file)) {
      c.fail("the web view could not be asked for a snapshot");
      return input::StepResult::Done;
    }
    c.state["asked"] = true;
  }
  if (c.state.contains("asked") && view->snapshotState() == WebView::SnapshotState::Saved)
    return input::StepResult::Done;
  // Only this step's own snapshot: an earlier one that failed in the same view says nothing about it.
  if (c.state.contains("asked") && view->snapshotState() == WebView::SnapshotState::Failed) {
    c.fail("the snapshot " + file + " was not written");
    return input::StepResult::Done;
  }
  if (secondsInStep(c) > c.step.value("seconds", input::StepContext::kWaitSeconds)) {
    c.fail("no snapshot within the time");
    return input::StepResult::Done;
  }
  return input::StepResult::Continue;
}

std::string checkWebViewSnapshot(const nlohmann::json& s) {
  if (!s["web_view_snapshot"].is_string() || s["web_view_snapshot"].get<std::string>().empty())
    return "\"web_view_snapshot\" needs a file name";
  return checkSeconds(s);
}

}  // namespace

void RegisterPlatformScriptSteps() {
  input::ScriptRunner::registerStep("platform_message", platformMessageStep, checkPlatformMessage);
  input::ScriptRunner::registerStep("expect_web_view", expectWebViewStep, checkExpectWebView);
  input::ScriptRunner::registerStep("wait_web_view", waitWebViewStep, checkWaitWebView);
  input::ScriptRunner::registerStep("web_view_snapshot", webViewSnapshotStep, checkWebViewSnapshot);
}

}  // namespace host::platform
