#pragma once
// The frame-loop services the game's managers use, added to a headless test engine in the application's order
// (game/app/Application.cpp): HTTP, pack reads, the preference flush, scene loads, haptics.
#include <memory>

#include "host/content/pack.h"
#include "host/content/scene_loader.h"
#include "host/core/engine.h"
#include "host/io/http.h"
#include "host/io/prefs.h"
#include "host/platform/haptics.h"

namespace inkway_test {

inline host::Engine& addGameServices(host::Engine& engine) {
  engine.add<host::io::HttpClient>();
  engine.add<host::content::PackReads>();
  engine.add<host::io::PrefsFlush>();
  engine.add<host::content::SceneLoads>();
  engine.add<host::platform::Haptics>();
  return engine;
}

/// A headless engine with those services.
struct GameEngine : host::Engine {
  explicit GameEngine(host::EngineSettings settings = {}, std::unique_ptr<host::Clock> clock = nullptr)
      : host::Engine(settings, std::move(clock)) {
    addGameServices(*this);
  }
};

}  // namespace inkway_test
