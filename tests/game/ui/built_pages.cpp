#include "built_pages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/resources/ABMgr.h"
#include "game/resources/GameConfig.h"
#include "game/resources/LoadMgr.h"
#include "game/resources/ResourceHost.h"
#include "game/ui/PageSchemas.h"
#include "host/content/library.h"
#include "host/content/pack.h"
#include "host/ui/canvas.h"
#include "host/ui/rect.h"
#include "host/ui/schemas.h"
#include "tests/support/built_packs.h"
#include "tests/support/wait.h"

namespace {

// Runs frames until `done`, letting pack reads on the worker thread finish between them.
template <class Done>
void frameUntil(host::Engine& engine, Done done) {
  inkway_test::runUntil(
      [&] {
        if (host::content::pendingPackReads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.runFrame();
      },
      done);
}

}  // namespace

BuiltPages::BuiltPages() {
  // Once per process: templates loaded by an earlier test keep the fields they were loaded with.
  RegisterPageSchemas();
  host::ui::setScreenSize({750, 1334});
  ui.setInputSource([this] { return pointer; });
  LoadMgr::ResetForTests();
  ABMgr::ResetForTests();
  host::content::packLibrary().clear();
  ResourceHost::config = GameConfig::LoadBuilt();
  ABMgr::Instance()->abRootPath = inkway_test::storagePacks(std::filesystem::path(host::content::runtimeDir()) / "cdn",
                                                            ResourceHost::config->gameKey, ResourceHost::config->version)
                                      .string() +
                                  "/";
  auto root = host::content::resources().findTemplate("UI/UIRoot");
  EXPECT_NE(root, nullptr) << "the pack builder's UI/UIRoot is missing from " << host::content::runtimeDir();
  if (!root) return;
  mgr = root->instantiate()->getComponent<MainGuiMgr>();
  ResourceHost::routines = host::Weak<host::Component>(mgr);
  mgr->Init();
}

BuiltPages::~BuiltPages() {
  LoadMgr::ResetForTests();
  ABMgr::ResetForTests();
}

void BuiltPages::open(UIType type) {
  mgr->OpenUI(type);
  frameUntil(engine, [&] { return !mgr->HasInOpen(type); });
  ASSERT_TRUE(mgr->PageIsOpen(type)) << ToString(type) << " did not open";
}

void BuiltPages::load(const std::string& assetPath) {
  bool done = false;
  LoadMgr::Instance()->LoadAsset(assetPath, [&](LoadMgr::AssetRef) { done = true; });
  frameUntil(engine, [&] { return done; });
  ASSERT_NE(host::content::findLoadedTemplate(assetPath), nullptr) << assetPath << " did not load";
}

void BuiltPages::frames(int n) {
  for (int i = 0; i < n; ++i) engine.runFrame();
}

void BuiltPages::drag(host::Vec2 from, host::Vec2 to, int steps, int hold) {
  pointer = {};
  pointer.position = from;
  pointer.wentDown = pointer.held = true;
  engine.runFrame();
  pointer.wentDown = false;
  for (int i = 1; i <= steps; ++i) {
    pointer.position = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
    engine.runFrame();
  }
  frames(hold);
  pointer.held = false;
  pointer.wentUp = true;
  engine.runFrame();
  pointer = {};
  pointer.position = to;
}

void BuiltPages::click(const std::string& path) {
  host::Node* n = find(path);
  ASSERT_NE(n, nullptr) << path;
  const host::Vec2 at = host::ui::rectOf(*n).screenBox().center();
  drag(at, at, 0);
}

host::Node* BuiltPages::find(const std::string& path) const { return mgr ? mgr->node()->find(path) : nullptr; }
