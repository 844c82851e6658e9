#include "host/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/core/log.h"
#include "host/render/screen.h"

namespace host::render {

bool Window::displayAvailable() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

void Window::fitPortrait(int displayW, int displayH, int& width, int& height) {
  const double scale = std::min(double(displayW) / kReferenceWidth, double(displayH) / kReferenceHeight);
  width = std::max(1, int(std::floor(kReferenceWidth * scale)));
  height = std::max(1, int(std::floor(kReferenceHeight * scale)));
}

std::unique_ptr<Window> Window::open(const WindowSettings& settings) {
  // Each window holds one reference on SDL's video subsystem (SDL counts them), released when it closes.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    logWarning(std::string("no window: SDL video could not start (") + SDL_GetError() + ")");
    return nullptr;
  }
#ifdef __EMSCRIPTEN__
  // The page's canvas with a WebGL 2 context (OpenGL ES 3.0).
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  int w = settings.width, h = settings.height;
  if (w <= 0 || h <= 0) {
    SDL_Rect usable{0, 0, kReferenceWidth, kReferenceHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    fitPortrait(usable.w, usable.h, w, h);
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  std::unique_ptr<Window> win(new Window());
  win->m_ownsVideo = true;
  win->m_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!win->m_window) {
    logWarning(std::string("no window: ") + SDL_GetError());
    return nullptr;
  }
  win->m_context = SDL_GL_CreateContext(win->m_window);
  if (!win->m_context) {
    logWarning(std::string("no window: OpenGL 3.3 core is not available (") + SDL_GetError() + ")");
    return nullptr;
  }
  SDL_GL_MakeCurrent(win->m_window, win->m_context);
  if (settings.vsync && SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
  if (!settings.vsync) SDL_GL_SetSwapInterval(0);
  if (settings.vsync) {
    // The display's period, or 60 frames a second where it does not say (a virtual X server may answer 0).
    SDL_DisplayMode mode{};
    const int hz = SDL_GetWindowDisplayMode(win->m_window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    win->m_pacer = std::make_unique<FramePacer>(1.0 / hz);
  }
  const Vec2 size = win->drawableSize();
  Screen::setSize(int(size.x), int(size.y));
  return win;
}

Window::~Window() {
  if (m_context) SDL_GL_DeleteContext(m_context);
  if (m_window) SDL_DestroyWindow(m_window);
  if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m_window, &w, &h);
  return Vec2(w, h);
}

void Window::swapBuffers() {
  SDL_GL_SwapWindow(m_window);
  if (!m_pacer) return;
  const bool wasLimiting = m_pacer->limiting();
  m_pacer->afterSwap();
  if (m_pacer->limiting() && !wasLimiting)
    logInfo("window: the buffer swap does not wait for the display; frames limited to " +
            std::to_string(std::lround(1.0 / m_pacer->period())) + " a second");
}

}  // namespace host::render
