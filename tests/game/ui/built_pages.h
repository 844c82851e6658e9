#pragma once
// Pages as the build ships them: the page manager's node from the built-in UI/UIRoot, every other page and item
// template from the content packs the build wrote (the runtime folder's cdn/ tree), loaded through LoadMgr as the
// game loads them, on a 750 × 1334 screen. The pointer is this fixture's: tests press, drag and release it through
// the UI event system.

#include <string>

#include "game/ui/MainGuiMgr.h"
#include "host/core/engine.h"
#include "host/tween/tween.h"
#include "host/ui/ui_system.h"
#include "tests/support/game_services.h"

class BuiltPages {
 public:
  BuiltPages();
  ~BuiltPages();

  /// Opens `type` and runs frames until its opening has finished (its template is read from its pack first).
  void open(UIType type);
  /// Loads a template's pack (and its dependencies) so widgets can make items from it.
  void load(const std::string& assetPath);
  void frames(int n);
  /// Presses at `from`, moves to `to` in `steps` frames, holds for `hold` frames and releases there.
  void drag(host::Vec2 from, host::Vec2 to, int steps = 8, int hold = 0);
  /// A press and release at the centre of the node at `path` under the page manager (one frame each).
  void click(const std::string& path);
  host::Node* find(const std::string& path) const;

  inkway_test::GameEngine engine;
  host::tween::Tweens& tweens = engine.add<host::tween::Tweens>();
  host::ui::UiSystem& ui = engine.add<host::ui::UiSystem>();
  host::ui::PointerInput pointer;
  MainGuiMgr* mgr = nullptr;
};
