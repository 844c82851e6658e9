#pragma once
// The application: every system a run of the game needs, built in one stated order, and the engine that owns them.
// inkway, the level checker (one per trial), the level tests and the stroke benchmark all build it:
//
//   ApplicationOptions options;
//   options.frontend.headless = true;
//   auto app = Application::create(options);   // nullptr: an option is unusable (logged)
//   levelplay::StartLevelPlay(3);               // or any other mode
//   return app->run();
//
// The order of the systems is written once, in Application::create, with why.

#include <cstdint>
#include <memory>
#include <string>

#include "game/core/RunOptions.h"
#include "host/core/engine.h"
#include "host/input/frontend.h"

/// Every option of a run; the part the game's libraries read (RunOptions) is handed down to the run's engine.
struct ApplicationOptions : RunOptions {
  /// --headless, --screen, --script, --screenshot.
  host::input::FrontendOptions frontend;
  /// --frames: frames run() stops after (-1: until something quits).
  int64_t frames = -1;
  /// --log: a file the log also goes to (empty: standard error only).
  std::string logFile;
  /// --data-dir: the app data directory (empty: $XDG_DATA_HOME/inkway).
  std::string dataDir;
  /// --web-view: how the legal documents show ("auto", "window", "browser", "record"; empty: auto).
  std::string webView;
  /// Simulated real seconds per frame of a headless run (benchmarks pick the fixed step: one fixed step a frame).
  double headlessFrameSeconds = 1.0 / 60.0;
  /// --fps N: frames per second, at most, in a window (vsync off, the run paces itself); headless, the simulated
  /// clock advances 1/N s a frame. 0: vsync in a window, headlessFrameSeconds headless.
  int fps = 0;
};

class Application {
 public:
  /// Builds the game's systems (see Application.cpp for the order). nullptr after logging when an option is
  /// unusable (a malformed screen size, a script that cannot be read).
  static std::unique_ptr<Application> create(const ApplicationOptions& options);
  /// Tears the engine down: its scenes, then its systems in reverse order.
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  host::Engine& engine() { return *m_engine; }
  bool headless() const { return m_engine->headless(); }
  /// Runs frames until something quits or the frame limit is reached; the engine's exit code.
  int run();

 private:
  Application() = default;
  ApplicationOptions m_options;
  std::shared_ptr<host::Context> m_context;  // the run's state: its engine's, and cleared after the engine has gone
  std::unique_ptr<host::Engine> m_engine;
};
