#pragma once
// A level in place, as the game builds it: a fresh headless application (the game's systems in their order), the
// boot node of a level run, the built packs installed into a temporary data directory, and level N started through
// GameMgr.GameStart and armed. Tests then draw with the pointer or call the level's components.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/app/Application.h"
#include "game/app/LevelPlay.h"
#include "game/level/DrawLine.h"
#include "game/level/GamingManager.h"
#include "game/level/TyreMove.h"
#include "host/core/engine.h"
#include "host/input/input.h"
#include "host/io/prefs.h"
#include "host/render/camera.h"
#include "tests/support/wait.h"

class LevelFixture : public ::testing::Test {
 protected:
  /// Builds and arms `level`; `prefs` are set before the level is built.
  void startLevel(int level, std::vector<std::pair<std::string, std::string>> prefs = {}) {
    m_dir = (std::filesystem::temp_directory_path() /
             ("inkway-level-test-" + std::to_string(::getpid()) + "-" + std::to_string(++s_runs)))
                .string();
    std::filesystem::create_directories(m_dir);
    ApplicationOptions options;
    options.frontend.headless = true;
    options.frontend.screen = screen;
    options.dataDir = m_dir;
    m_app = Application::create(options);
    ASSERT_NE(m_app, nullptr);
    GamingManager::resultObserver = [this](bool won) { results.push_back(won); };
    ASSERT_TRUE(levelplay::BootNow());
    ASSERT_TRUE(levelplay::InstallBuiltPacks());
    for (auto& [k, v] : prefs) host::io::prefs().setString(k, v);
    levelplay::StartLevelPlay(level);
    inkway_test::runUntil([&] { engine().runFrame(); }, [&] { return armed(); });
    ASSERT_TRUE(armed()) << "level " << level << " was not built and armed";
  }

  /// The screen the next startLevel builds for ("WxH" pixels); empty: the headless 750x1334.
  std::string screen;

  void TearDown() override {
    GamingManager::resultObserver = nullptr;
    m_app.reset();
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }

  static bool armed() {
    GamingManager* gm = GamingManager::ins.get();
    return gm && !gm->isend && gm->_DrawLine;
  }
  GamingManager& gm() { return *GamingManager::ins.get(); }
  DrawLine& drawing() { return *gm()._DrawLine.get(); }
  TyreMove& car() { return *gm()._Carcontro.get(); }
  host::Engine& engine() { return m_app->engine(); }
  host::input::InputSystem& input() { return engine().get<host::input::InputSystem>(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine().runFrame();
  }
  /// Runs frames until `seconds` of game time have gone by.
  void seconds(double s) {
    const double end = engine().time().time + s;
    while (engine().time().time < end) engine().runFrame();
  }
  /// The screen point (pixels) over a point of the stroke plane.
  static host::Vec2 screenAt(float x, float y) {
    const host::Vec3 s = host::render::Camera::main()->worldToScreenPoint({x, y, DrawLine::kPlaneZ});
    return {s.x, s.y};
  }
  /// Presses at the first world point, moves through the others one a frame, releases the frame after. Blocks and
  /// the release take effect at the next fixed step: the frames run until one has passed.
  void drawWorld(const std::vector<host::Vec2>& points, bool release = true) {
    input().pressPointer(screenAt(points[0].x, points[0].y));
    frames(1);
    for (size_t i = 1; i < points.size(); ++i) {
      input().movePointer(screenAt(points[i].x, points[i].y));
      frames(1);
    }
    if (release) input().releasePointer();
    nextFixedStep();
  }
  /// Runs the frame that samples the pointer, then frames until a fixed step has run after it.
  void nextFixedStep() {
    frames(1);
    const double fixed = engine().time().fixedTime;
    while (engine().time().fixedTime == fixed) engine().runFrame();
  }
  /// The blocks of the stroke being drawn (joining nodes left out).
  std::vector<host::Node*> blocks() {
    std::vector<host::Node*> out;
    if (drawing().LineList.empty() || !drawing().LineList.back()) return out;
    for (auto& c : drawing().LineList.back()->children())
      if (c->name() != "contant") out.push_back(c.get());
    return out;
  }

  std::vector<bool> results;  // every result-page request, its "won" parameter

 private:
  static inline int s_runs = 0;
  std::string m_dir;
  std::unique_ptr<Application> m_app;
};
