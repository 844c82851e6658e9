#pragma once
// What a run of the game shows and hears from the player: the window (or none), the renderer, the input system,
// scripted input and the closing screenshot — set up from the command line in two steps around the engine:
//
//   FrontendOptions opts;                      // --headless, --screen, --script, --screenshot
//   auto front = Frontend::open(opts);         // nullptr: bad options (already logged), exit with an error
//   settings.headless = !front->windowed();
//   Engine engine(settings);
//   engine.adopt(std::move(front)).attach(engine, frames);   // frames: --frames, or -1
//
// The engine owns the frontend and, added right after it, the input system and the renderer; it destroys them in
// reverse, so the renderer's GL objects go before the window's context.
//
// The script file is read by open() and checked in the run's first frame, once every part of the game has
// registered its step kinds; a script that does not check out ends the run with exit code 2 before any of it plays.
//
// A window opens unless --headless, when a display is named (DISPLAY / WAYLAND_DISPLAY) and SDL video and
// OpenGL 3.3 start; otherwise the run is headless with the null renderer. The materials beside the executable
// (materials/materials.json) are loaded into the material library.

#include <cstdint>
#include <memory>
#include <string>

#include "host/core/engine.h"
#include "host/input/input.h"
#include "host/render/renderer.h"
#include "host/render/window.h"

namespace host::input {

struct FrontendOptions {
  bool headless = false;
  /// "WxH" in pixels; empty: 750x1334 headless, the largest 750:1334 window that fits the display otherwise.
  std::string screen;
  /// A script file (script.h, docs/script.md), or empty.
  std::string script;
  /// A PNG written of the last frame (with --frames N, frame N; otherwise the frame in which the run quits).
  std::string screenshot;
  /// Window title.
  std::string title = "Inkway";
  /// Vsync in the window (benchmarks turn it off).
  bool vsync = true;
  /// Headless: the null renderer records each frame's draw list and UI quads (what tests and stats read). A run
  /// that looks at no frame (the level checker's trials) turns it off.
  bool recordFrames = true;
};

class Frontend : public System {
 public:
  /// Checks the options, opens the window when there is to be one and loads the materials. Answers nullptr after
  /// logging when an option is unusable (a malformed --screen, a script file that cannot be read).
  static std::unique_ptr<Frontend> open(const FrontendOptions& options);
  ~Frontend() override;

  bool windowed() const { return m_window != nullptr; }
  /// Adds the input system and the renderer to `engine`, which must already own this frontend (Engine::adopt).
  /// `frames` is the run's frame limit (-1: none).
  void attach(Engine& engine, int64_t frames);

  /// The renderer and input system attach() added (owned by the engine).
  render::Renderer& renderer() { return *m_renderer; }
  InputSystem& input() { return *m_input; }
  render::Window* window() { return m_window.get(); }

  void onInput() override;
  void onRender() override;

 private:
  Frontend() = default;
  FrontendOptions m_options;
  std::string m_scriptText;  // read at open, parsed in the first frame
  bool m_scriptPending = false;
  std::unique_ptr<render::Window> m_window;
  InputSystem* m_input = nullptr;          // owned by the engine, destroyed before this frontend
  render::Renderer* m_renderer = nullptr;  // likewise
  Engine* m_engine = nullptr;
  int64_t m_frames = -1;
};

}  // namespace host::input
