// What the browser build's page may ask the running game, for its end-to-end tests: where a control is on screen,
// whether a page is ready for input, which level is armed and where its guide path runs. Each answer is JSON text
// (valid until the next call). The tests then act as a player does, with touch events on the canvas; nothing
// here changes the game.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game/app/LevelPlay.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/ui/PageScriptSteps.h"
#include "host/ui/rect.h"

namespace {
std::string g_answer;

const char* answer(const nlohmann::json& value) {
  g_answer = value.dump();
  return g_answer.c_str();
}
}  // namespace

extern "C" {

/// [x, y, w, h] in screen pixels (origin at the bottom left) of the control at `path` under the page manager
/// ("PageWanted/m_ok"); null when it is missing or not on screen.
EMSCRIPTEN_KEEPALIVE const char* inkway_control_rect(const char* path) {
  host::Node* n = NodeUnderPages(path);
  if (!n || !n->activeInHierarchy()) return answer(nullptr);
  const host::ui::Box b = host::ui::rectOf(*n).screenBox();
  return answer({b.x, b.y, b.w, b.h});
}

/// Whether the page `name` ("PageWanted") is open, its opening over and nothing of it still moving.
EMSCRIPTEN_KEEPALIVE int inkway_page_ready(const char* name) {
  const std::optional<UIType> type = UITypeFromName(name);
  return type && PageReadyForInput(*type) ? 1 : 0;
}

/// {"level": N, "armed": bool}: the level in place and whether drawing takes a stroke now.
EMSCRIPTEN_KEEPALIVE const char* inkway_level_state() {
  GamingManager* gm = GamingManager::ins.get();
  DrawLine* d = gm ? gm->_DrawLine.get() : nullptr;
  return answer({{"level", levelplay::CurrentLevel()}, {"armed", gm && !gm->isend && d && d->iscanDraw}});
}

/// The guide path of the level in place as screen points [[x, y], ...] a finger can follow; [] when none.
EMSCRIPTEN_KEEPALIVE const char* inkway_guide_path() {
  nlohmann::json points = nlohmann::json::array();
  for (const host::Vec2& p : levelplay::GuideScreenPath()) points.push_back({p.x, p.y});
  return answer(points);
}
}

#endif
