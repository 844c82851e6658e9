#include "host/render/renderer.h"

#include <algorithm>
#include <vector>

#include "host/core/log.h"
#include "host/render/draw_list.h"
#include "host/render/png_io.h"

namespace host::render {
Color Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

Renderer& renderer() {
  if (Renderer* r = findSystem<Renderer>()) return *r;
  // Headless code with no renderer set up: a recording renderer outside any engine, made once.
  static NullRenderer* fallback = new NullRenderer();
  return *fallback;
}

int Renderer::addUiPainter(UiPainter painter) {
  m_painters.emplace_back(m_nextPainterId, std::move(painter));
  return m_nextPainterId++;
}

void Renderer::removeUiPainter(int id) {
  std::erase_if(m_painters, [id](auto& p) { return p.first == id; });
}

void Renderer::onRender() {
  if (!buildsFrames()) {
    m_stats = {};
    m_ui.clear();
    renderFrame({});
    return;
  }
  // Painters may add or remove painters; walk a copy.
  auto painters = m_painters;
  for (auto& [id, paint] : painters) paint(m_ui);
  m_stats = {};
  renderFrame(m_ui.quads());
  m_stats.uiQuads = int(m_ui.quads().size());
  m_ui.clear();
  if (!m_screenshotPath.empty()) {
    const std::string path = std::move(m_screenshotPath);
    m_screenshotPath.clear();
    Image img = readPixels();
    if (img.width == 0)
      logWarning("screenshot " + path + " not written: this run draws nothing (headless)");
    else if (writePng(path, img))
      logInfo("screenshot written to " + path);
  }
  present();
}

// ---- NullRenderer ---------------------------------------------------------------------------------------------

TextureHandle NullRenderer::createTexture(int w, int h, PixelFormat format, const uint8_t*) {
  if (w <= 0 || h <= 0) return 0;
  m_textures.push_back({m_nextTexture, Tex{w, h, format}});
  return m_nextTexture++;
}

void NullRenderer::updateTexture(TextureHandle texture, PixelRect area, const uint8_t*) {
  for (auto& [h, t] : m_textures)
    if (h == texture) {
      if (area.x < 0 || area.y < 0 || area.x + area.w > t.w || area.y + area.h > t.h)
        logError("texture " + std::to_string(texture) + ": update area lies outside the texture; ignored");
      return;
    }
}

void NullRenderer::destroyTexture(TextureHandle texture) {
  std::erase_if(m_textures, [texture](auto& e) { return e.first == texture; });
}

Vec2 NullRenderer::textureSize(TextureHandle texture) const {
  for (auto& [h, t] : m_textures)
    if (h == texture) return Vec2(t.w, t.h);
  return Vec2(0);
}

void NullRenderer::renderFrame(const std::vector<UiQuad>& quads) {
  ++m_frames;
  if (!m_recording) return;
  static thread_local detail::DrawList list;
  for (Camera* cam : detail::camerasInOrder()) {
    list.build(*cam);
    ++m_stats.cameras;
    m_stats.sceneDrawCalls += list.drawCalls();
    m_stats.triangles += list.triangles();
    m_stats.meshRenderers += list.meshRenderers();
  }
  m_stats.uiDrawCalls = detail::uiDrawCalls(quads);
  m_stats.drawCalls = m_stats.sceneDrawCalls + m_stats.uiDrawCalls;
  m_lastQuads = quads;
}

}  // namespace host::render
