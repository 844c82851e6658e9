#include "host/input/frontend.h"

#include <SDL.h>

#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "host/content/library.h"
#include "host/core/log.h"
#include "host/input/script.h"
#include "host/io/files.h"
#include "host/render/gl_renderer.h"
#include "host/render/material.h"
#include "host/render/screen.h"

namespace host::input {

std::unique_ptr<Frontend> Frontend::open(const FrontendOptions& options) {
  std::unique_ptr<Frontend> f(new Frontend());
  f->m_options = options;
  int w = 0, h = 0;
  if (!options.screen.empty() && !render::parseScreenSize(options.screen, w, h)) {
    logError("--screen " + options.screen + ": expected WIDTHxHEIGHT in pixels, such as 750x1334");
    return nullptr;
  }
  if (!options.script.empty()) {
    std::string why;
    std::optional<std::string> text = io::readFile(options.script, &why, ScriptRunner::kMaxFileBytes);
    if (!text) {
      logError("script " + options.script + ": cannot read the file (" + why + ")");
      return nullptr;
    }
    f->m_scriptText = std::move(*text);
    f->m_scriptPending = true;
  }
  const std::filesystem::path materials = std::filesystem::path(content::runtimeDir()) / "materials" / "materials.json";
  std::error_code ec;
  if (std::filesystem::exists(materials, ec)) render::MaterialLibrary::global().loadFile(materials.string());

  if (!options.headless && render::Window::displayAvailable()) {
    render::WindowSettings ws;
    ws.width = w;
    ws.height = h;
    ws.title = options.title;
    ws.vsync = options.vsync;
    f->m_window = render::Window::open(ws);
    if (!f->m_window) logInfo("running headless");
  }
  if (!f->m_window) render::Screen::setSize(w > 0 ? w : kReferenceWidth, h > 0 ? h : kReferenceHeight);
  return f;
}

// The engine destroyed the renderer (and its GL objects) and the input system before this frontend, which then
// closes the window.
Frontend::~Frontend() = default;

void Frontend::attach(Engine& engine, int64_t frames) {
  assert(engine.find<Frontend>() == this && "the engine owns the frontend before it attaches (Engine::adopt)");
  m_engine = &engine;
  m_frames = frames;
  // After this frontend, so its first onInput hands the script over before the input system runs it.
  m_input = &engine.add<InputSystem>(m_window != nullptr);
  if (m_window) {
    m_renderer = &engine.adopt(std::make_unique<render::GlRenderer>(*m_window));
  } else {
    auto& null = engine.add<render::NullRenderer>();
    null.setRecording(m_options.recordFrames);
    m_renderer = &null;
  }
}

void Frontend::onInput() {
  if (!m_scriptPending) return;
  m_scriptPending = false;
  auto script = ScriptRunner::fromJson(m_scriptText, m_options.script);
  m_scriptText.clear();
  if (!script) {
    if (m_engine) m_engine->quit(2);
    return;
  }
  m_input->setScript(std::move(script));
}

void Frontend::onRender() {
  // Runs just before the renderer: this is the last frame when it is frame N of --frames N or the run is quitting.
  if (m_options.screenshot.empty() || !m_engine) return;
  const bool last = (m_frames >= 0 && m_engine->time().frameCount >= m_frames) || m_engine->quitRequested();
  if (last && !m_renderer->screenshotPending()) {
    m_renderer->requestScreenshot(m_options.screenshot);
    m_options.screenshot.clear();
  }
}

}  // namespace host::input
