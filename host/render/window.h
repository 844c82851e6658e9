#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, portrait, resizable, vsync. Where the swap does not wait
// for the display (a virtual X server, a driver with vsync off), the window paces itself at the display's rate
// (FramePacer), so a game never spins a core.
//
//   if (Window::displayAvailable())
//     if (auto window = Window::open({}))   // fits the largest 750:1334 window on the display
//       GlRenderer renderer(*window);
//
// The window's drawable size is the screen size the game sees (Screen); the renderer updates it every frame, so a
// resize is seen in the next frame.

#include <memory>
#include <string>

#include "host/core/math.h"
#include "host/render/frame_pacer.h"

struct SDL_Window;

namespace host::render {

struct WindowSettings {
  /// Pixel size; 0 × 0 picks the largest 750:1334 size that fits the display's usable area.
  int width = 0;
  int height = 0;
  std::string title = "Inkway";
  /// Frames at the display's rate: vsync, or the window's own frame limiter where the swap does not wait. Off, the
  /// caller paces the frames (--fps).
  bool vsync = true;
  bool resizable = true;
};

class Window {
 public:
  /// True when a display is named (DISPLAY or WAYLAND_DISPLAY) so a window can be tried.
  static bool displayAvailable();
  /// Opens the window with its GL context; logs why and answers nullptr when that is not possible.
  static std::unique_ptr<Window> open(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// The drawable size in pixels.
  Vec2 drawableSize() const;
  /// Shows the frame drawn; with vsync asked for, returns about one display period after the previous swap.
  void swapBuffers();
  /// The pacer of a window with vsync asked for (nullptr otherwise).
  const FramePacer* pacer() const { return m_pacer.get(); }
  SDL_Window* handle() const { return m_window; }
  /// The window size that fits `displayW` × `displayH` at 750:1334 (never below 1 pixel).
  static void fitPortrait(int displayW, int displayH, int& width, int& height);

 private:
  Window() = default;
  SDL_Window* m_window = nullptr;
  void* m_context = nullptr;
  bool m_ownsVideo = false;  // holds a reference on SDL's video subsystem
  std::unique_ptr<FramePacer> m_pacer;  // with vsync asked for: limits the frames where the swap does not wait
};

}  // namespace host::render
