#include "host/input/frontend.h"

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
    std::optional<std::string> text = io::readFile(options.script, &why);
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

Frontend::~Frontend() {
  if (m_engine) {
    m_engine->removeSystem(this);
    if (m_renderer) m_engine->removeSystem(m_renderer.get());
    if (m_input) m_engine->removeSystem(m_input.get());
  }
  // The renderer's GL objects go before the window's context does.
  m_renderer.reset();
  m_input.reset();
  m_window.reset();
}

void Frontend::attach(Engine& engine, int64_t frames) {
  m_engine = &engine;
  m_frames = frames;
  m_input = std::make_unique<InputSystem>(m_window != nullptr);
  if (m_window)
    m_renderer = std::make_unique<render::GlRenderer>(*m_window);
  else
    m_renderer = std::make_unique<render::NullRenderer>();
  // This frontend first, so its first onInput hands the script over before the input system runs it.
  engine.addSystem(this);
  engine.addSystem(m_input.get());
  engine.addSystem(m_renderer.get());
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
