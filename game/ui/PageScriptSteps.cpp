#include "game/ui/PageScriptSteps.h"

#include <optional>
#include <string>

#include "game/ui/MainGuiMgr.h"
#include "host/input/input.h"
#include "host/input/script.h"
#include "host/ui/rect.h"
#include "host/ui/text.h"

namespace {

using host::input::StepContext;
using host::input::StepResult;
using Json = nlohmann::json;

constexpr int kDefaultWaitFrames = 600;

// The node at `path` under the page manager's node; fails the step (and answers nullptr) when there is none.
host::Node* findUnderPages(StepContext& c, const std::string& path) {
  MainGuiMgr* mgr = MainGuiMgr::Find();
  if (!mgr) {
    c.fail("there is no page manager");
    return nullptr;
  }
  host::Node* n = mgr->node()->find(path);
  // "Page/m_widget": a page's widget by name, wherever it sits inside the page.
  if (const size_t slash = path.find('/');
      !n && slash != std::string::npos && path.find('/', slash + 1) == std::string::npos)
    if (host::Node* page = mgr->node()->find(path.substr(0, slash))) n = page->findDeep(path.substr(slash + 1));
  if (!n) c.fail("no node \"" + path + "\" under the page manager");
  return n;
}

StepResult click(StepContext& c) {
  const std::string path = c.step["click"].get<std::string>();
  if (c.frame == 0) {
    host::Node* n = findUnderPages(c, path);
    if (!n) return StepResult::Done;
    if (!n->activeInHierarchy()) {
      c.fail("\"" + path + "\" is not on screen");
      return StepResult::Done;
    }
    const host::Vec2 at = host::ui::rectOf(*n).screenBox().center();
    // Down this frame, up the next; the step ends once the release has been handed to the UI.
    c.input.pressPointer(at);
    c.input.releasePointer();
    return StepResult::Continue;
  }
  return StepResult::Done;
}

std::string checkClick(const Json& s) {
  return s["click"].is_string() && !s["click"].get<std::string>().empty()
             ? ""
             : "\"click\" needs the path of a control under the page manager, such as \"PageWanted/m_bg/m_ok\"";
}

StepResult waitPage(StepContext& c) {
  const std::string name = c.step["wait_page"].get<std::string>();
  const UIType type = *UITypeFromName(name);
  const bool wantOpen = c.step.value("open", true);
  const int limit = c.step.value("timeout", kDefaultWaitFrames);
  MainGuiMgr* mgr = MainGuiMgr::Find();
  const bool open = mgr && mgr->PageIsOpen(type) && !mgr->HasInOpen(type);
  const bool closed = !mgr || (!mgr->PageIsOpen(type) && !mgr->HasInOpen(type));
  if (wantOpen ? open : closed) return StepResult::Done;
  if (c.frame + 1 >= limit) {
    c.fail(name + (wantOpen ? " did not open" : " did not close") + " within " + std::to_string(limit) + " frames");
    return StepResult::Done;
  }
  return StepResult::Continue;
}

std::string checkWaitPage(const Json& s) {
  if (!s["wait_page"].is_string() || !UITypeFromName(s["wait_page"].get<std::string>()))
    return "\"wait_page\" needs a page name, such as \"PageWanted\"";
  if (s.contains("open") && !s["open"].is_boolean()) return "\"open\" must be true or false";
  if (s.contains("timeout") && !(s["timeout"].is_number_integer() && s["timeout"].get<int>() > 0))
    return "\"timeout\" must be a whole number of frames above 0";
  return "";
}

// Opens a page with no parameters, as a button of the game would.
StepResult openPage(StepContext& c) {
  MainGuiMgr* gui = MainGuiMgr::Find();
  if (!gui) {
    c.fail("there is no page manager");
    return StepResult::Done;
  }
  gui->OpenUI(*UITypeFromName(c.step["open_page"].get<std::string>()));
  return StepResult::Done;
}

std::string checkOpenPage(const Json& s) {
  if (!s["open_page"].is_string() || !UITypeFromName(s["open_page"].get<std::string>()))
    return "\"open_page\" needs a page name, such as \"PageAge\"";
  return "";
}

StepResult expectText(StepContext& c) {
  const Json& e = c.step["expect_text"];
  const std::string path = e["node"].get<std::string>();
  const std::string want = e["equals"].get<std::string>();
  host::Node* n = findUnderPages(c, path);
  if (!n) return StepResult::Done;
  host::ui::Text* text = n->getComponent<host::ui::Text>();
  if (!text) text = n->getComponentInChildren<host::ui::Text>(true);
  if (!text)
    c.fail("\"" + path + "\" shows no text");
  else if (text->text() != want)
    c.fail("\"" + path + "\" shows \"" + text->text() + "\", expected \"" + want + "\"");
  return StepResult::Done;
}

std::string checkExpectText(const Json& s) {
  const Json& e = s["expect_text"];
  if (!e.is_object() || !e.contains("node") || !e["node"].is_string() || !e.contains("equals") ||
      !e["equals"].is_string())
    return "\"expect_text\" needs {\"node\": path under the page manager, \"equals\": text}";
  return "";
}

}  // namespace

void RegisterPageScriptSteps() {
  using host::input::ScriptRunner;
  ScriptRunner::registerStep("click", click, checkClick);
  ScriptRunner::registerStep("wait_page", waitPage, checkWaitPage);
  ScriptRunner::registerStep("expect_text", expectText, checkExpectText);
  ScriptRunner::registerStep("open_page", openPage, checkOpenPage);
}
