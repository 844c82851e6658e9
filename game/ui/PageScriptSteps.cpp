#include "game/ui/PageScriptSteps.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/ui/MainGuiMgr.h"
#include "host/input/input.h"
#include "host/input/script.h"
#include "host/tween/tween.h"
#include "host/ui/rect.h"
#include "host/ui/scroll_area.h"
#include "host/ui/text.h"

host::Node* NodeUnderPages(const std::string& path) {
  MainGuiMgr* mgr = MainGuiMgr::Find();
  if (!mgr) return nullptr;
  host::Node* n = mgr->node()->find(path);
  // "Page/m_widget": a page's widget by name, wherever it sits inside the page.
  if (const size_t slash = path.find('/');
      !n && slash != std::string::npos && path.find('/', slash + 1) == std::string::npos)
    if (host::Node* page = mgr->node()->find(path.substr(0, slash))) n = page->findDeep(path.substr(slash + 1));
  return n;
}

namespace {

using host::input::StepContext;
using host::input::StepResult;
using Json = nlohmann::json;

// The node at `path` under the page manager's node; fails the step (and answers nullptr) when there is none.
host::Node* findUnderPages(StepContext& c, const std::string& path) {
  if (!MainGuiMgr::Find()) {
    c.fail("there is no page manager");
    return nullptr;
  }
  host::Node* n = NodeUnderPages(path);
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

// True while any node of the page moves: a tween, or a scroll area in motion.
bool stillMoving(const host::Component* page) {
  if (!page) return false;
  std::vector<const host::Node*> todo{page->node()};
  while (!todo.empty()) {
    const host::Node* n = todo.back();
    todo.pop_back();
    // A tween on the node, or on its rectangle (the anchored-position tweens: a page of the level list sliding in);
    // an endless one (a pulsing badge) never settles and is not waited for.
    if (host::tween::isSettling(n) || host::tween::isSettling(n->getComponent<host::ui::Rect>())) return true;
    // A scroll area still gliding or springing back, or held by a finger.
    if (const auto* scroll = n->getComponent<host::ui::ScrollArea>();
        scroll && (scroll->dragging() || scroll->velocity() != host::Vec2(0)))
      return true;
    for (size_t i = 0; i < n->childCount(); ++i) todo.push_back(n->child(i));
  }
  return false;
}

}  // namespace

bool PageReadyForInput(UIType type) {
  MainGuiMgr* mgr = MainGuiMgr::Find();
  // Open means ready for input: opened, and no node of the page still moving (the message box pops in from
  // nothing, so a click at a button's centre before then lands on the shrunken panel instead).
  return mgr && mgr->PageIsOpen(type) && !mgr->HasInOpen(type) && !stillMoving(mgr->GetPageByName(type));
}

namespace {

StepResult waitPage(StepContext& c) {
  const std::string name = c.step["wait_page"].get<std::string>();
  const UIType type = *UITypeFromName(name);
  const bool wantOpen = c.step.value("open", true);
  MainGuiMgr* mgr = MainGuiMgr::Find();
  const bool open = PageReadyForInput(type);
  const bool closed = !mgr || (!mgr->PageIsOpen(type) && !mgr->HasInOpen(type));
  if (wantOpen ? open : closed) return StepResult::Done;
  if (std::string within; c.waitExpired(&within)) {
    c.fail(name + (wantOpen ? " did not open" : " did not close") + " within " + within);
    return StepResult::Done;
  }
  return StepResult::Continue;
}

std::string checkWaitPage(const Json& s) {
  if (!s["wait_page"].is_string() || !UITypeFromName(s["wait_page"].get<std::string>()))
    return "\"wait_page\" needs a page name, such as \"PageWanted\"";
  if (s.contains("open") && !s["open"].is_boolean()) return "\"open\" must be true or false";
  return host::input::checkWaitBound(s);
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

// Waits until the node is on screen and its text equals (or, with "contains", holds) the given one.
StepResult waitText(StepContext& c) {
  const Json& e = c.step["wait_text"];
  const std::string path = e["node"].get<std::string>();
  const bool whole = e.contains("equals");
  const std::string want = e[whole ? "equals" : "contains"].get<std::string>();
  std::string shown = "nothing";
  if (MainGuiMgr* mgr = MainGuiMgr::Find()) {
    host::Node* n = mgr->node()->find(path);
    if (const size_t slash = path.find('/'); !n && slash != std::string::npos)
      if (host::Node* page = mgr->node()->find(path.substr(0, slash))) n = page->findDeep(path.substr(slash + 1));
    host::ui::Text* text = n ? n->getComponent<host::ui::Text>() : nullptr;
    if (n && !text) text = n->getComponentInChildren<host::ui::Text>(true);
    if (text && n->activeInHierarchy()) {
      shown = "\"" + text->text() + "\"";
      if (whole ? text->text() == want : text->text().find(want) != std::string::npos) return StepResult::Done;
    }
  }
  if (std::string within; c.waitExpired(&within)) {
    c.fail("\"" + path + "\" did not show \"" + want + "\" within " + within + " (shows " + shown + ")");
    return StepResult::Done;
  }
  return StepResult::Continue;
}

std::string checkWaitText(const Json& s) {
  const Json& e = s["wait_text"];
  if (!e.is_object() || !e.contains("node") || !e["node"].is_string() ||
      !((e.contains("equals") && e["equals"].is_string()) || (e.contains("contains") && e["contains"].is_string())))
    return "\"wait_text\" needs {\"node\": path under the page manager, \"equals\" or \"contains\": text}";
  return host::input::checkWaitBound(s);
}

StepResult expectActive(StepContext& c) {
  const Json& e = c.step["expect_active"];
  const std::string path = e["node"].get<std::string>();
  const bool want = e.value("active", true);
  host::Node* n = findUnderPages(c, path);
  if (!n) return StepResult::Done;
  const bool shown = n->activeInHierarchy();
  if (shown != want)
    c.fail("\"" + path + "\" is " + (shown ? "shown" : "hidden") + ", expected " + (want ? "shown" : "hidden"));
  return StepResult::Done;
}

std::string checkExpectActive(const Json& s) {
  const Json& e = s["expect_active"];
  if (!e.is_object() || !e.contains("node") || !e["node"].is_string() ||
      (e.contains("active") && !e["active"].is_boolean()))
    return "\"expect_active\" needs {\"node\": path under the page manager, \"active\": true or false}";
  return "";
}

StepResult openPage(StepContext& c) {
  const std::string name = c.step["open_page"].get<std::string>();
  MainGuiMgr* mgr = MainGuiMgr::Find();
  if (!mgr) {
    c.fail("there is no page manager");
    return StepResult::Done;
  }
  mgr->OpenUI(*UITypeFromName(name));
  return StepResult::Done;
}

std::string checkOpenPage(const Json& s) {
  return s["open_page"].is_string() && UITypeFromName(s["open_page"].get<std::string>())
             ? ""
             : "\"open_page\" needs a page name, such as \"PageTips\"";
}

StepResult expectPages(StepContext& c) {
  std::vector<std::string> want;
  for (const Json& p : c.step["expect_pages"]) want.push_back(p.get<std::string>());
  std::sort(want.begin(), want.end());
  std::vector<std::string> open;
  if (MainGuiMgr* mgr = MainGuiMgr::Find())
    for (const auto& page : mgr->activePages)
      if (PageBase* p = page.get()) open.push_back(ToString(p->pageName));
  std::sort(open.begin(), open.end());
  auto list = [](const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
    return "[" + out + "]";
  };
  if (open != want) c.fail("the open pages are " + list(open) + ", expected " + list(want));
  return StepResult::Done;
}

std::string checkExpectPages(const Json& s) {
  const Json& e = s["expect_pages"];
  if (!e.is_array()) return "\"expect_pages\" needs a list of page names";
  for (const Json& p : e)
    if (!p.is_string() || !UITypeFromName(p.get<std::string>()))
      return "\"expect_pages\" needs a list of page names, such as [\"PageReady\", \"PageTop\"]";
  return "";
}

}  // namespace

void RegisterPageScriptSteps() {
  using host::input::ScriptRunner;
  ScriptRunner::registerStep("click", click, checkClick);
  ScriptRunner::registerStep("wait_page", waitPage, checkWaitPage);
  ScriptRunner::registerStep("expect_text", expectText, checkExpectText);
  ScriptRunner::registerStep("wait_text", waitText, checkWaitText);
  ScriptRunner::registerStep("expect_active", expectActive, checkExpectActive);
  ScriptRunner::registerStep("open_page", openPage, checkOpenPage);
  ScriptRunner::registerStep("expect_pages", expectPages, checkExpectPages);
}
