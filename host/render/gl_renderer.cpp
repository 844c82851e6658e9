#include "host/render/gl_renderer.h"

#include <algorithm>

#include "host/core/log.h"
#include "host/render/camera.h"
#include "host/render/gl_impl.h"
#include "host/render/screen.h"

namespace host::render {

GlRenderer::GlRenderer(Window& window) : m_window(window), m_impl(std::make_unique<Impl>()) {
  Impl& m = *m_impl;
  m.meshProgram = compileProgram(ShaderProgram::Mesh, kGlslEs);
  m.particleProgram = compileProgram(ShaderProgram::Particles, kGlslEs);
  m.uiProgram = compileProgram(ShaderProgram::Ui, kGlslEs);
  m.uMeshViewProjection = glGetUniformLocation(m.meshProgram, "uViewProjection");
  m.uColor = glGetUniformLocation(m.meshProgram, "uColor");
  m.uTexture = glGetUniformLocation(m.meshProgram, "uTexture");
  m.uLit = glGetUniformLocation(m.meshProgram, "uLit");
  m.uTextured = glGetUniformLocation(m.meshProgram, "uTextured");
  m.uTiling = glGetUniformLocation(m.meshProgram, "uTiling");
  m.uFlat = glGetUniformLocation(m.meshProgram, "uFlat");
  m.uLightDirection = glGetUniformLocation(m.meshProgram, "uLightDirection");
  m.uLightColor = glGetUniformLocation(m.meshProgram, "uLightColor");
  m.uAmbient = glGetUniformLocation(m.meshProgram, "uAmbient");
  m.uCameraPosition = glGetUniformLocation(m.meshProgram, "uCameraPosition");
  m.uParticleViewProjection = glGetUniformLocation(m.particleProgram, "uViewProjection");
  m.uCameraRight = glGetUniformLocation(m.particleProgram, "uCameraRight");
  m.uCameraUp = glGetUniformLocation(m.particleProgram, "uCameraUp");
  m.uScreen = glGetUniformLocation(m.uiProgram, "uScreen");
  m.uUiTexture = glGetUniformLocation(m.uiProgram, "uTexture");
  m.uUiOpaquePass = glGetUniformLocation(m.uiProgram, "uOpaquePass");

  glGenBuffers(1, &m.instanceVbo);

  glGenVertexArrays(1, &m.particleVao);
  glGenBuffers(1, &m.particleVbo);
  glGenBuffers(1, &m.particleIbo);
  glBindVertexArray(m.particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.particleVbo);
  attrib(0, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, center));
  attrib(1, 2, sizeof(ParticleVertex), offsetof(ParticleVertex, corner));
  attrib(2, 3, sizeof(ParticleVertex), offsetof(ParticleVertex, sizeAngleShape));
  attrib(3, 4, sizeof(ParticleVertex), offsetof(ParticleVertex, color));

  glGenVertexArrays(1, &m.uiVao);
  glGenBuffers(1, &m.uiVbo);
  glGenBuffers(1, &m.uiIbo);
  glBindVertexArray(m.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
  attrib(0, 2, sizeof(UiVertex), offsetof(UiVertex, position));
  attrib(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
  attrib(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
  attrib(3, 4, sizeof(UiVertex), offsetof(UiVertex, localHalf));
  attrib(4, 2, sizeof(UiVertex), offsetof(UiVertex, radiusKind));
  attrib(5, 4, sizeof(UiVertex), offsetof(UiVertex, clip));
  attrib(6, 1, sizeof(UiVertex), offsetof(UiVertex, depth));
  glBindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &m.white);
  glBindTexture(GL_TEXTURE_2D, m.white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  logInfo(std::string("renderer: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
          reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

GlRenderer::~GlRenderer() {
  Impl& m = *m_impl;
  for (auto& [p, g] : m.meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [id, g] : m.mergedBatches) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  for (auto& [h, t] : m.textures) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &m.white);
  const GLuint vaos[] = {m.particleVao, m.uiVao};
  glDeleteVertexArrays(2, vaos);
  const GLuint bufs[] = {m.instanceVbo, m.particleVbo, m.particleIbo, m.uiVbo, m.uiIbo};
  glDeleteBuffers(5, bufs);
#ifdef GL_SAMPLES_PASSED
  if (m.fragmentQueries[0][0]) glDeleteQueries(4, &m.fragmentQueries[0][0]);
#endif
  glDeleteProgram(m.meshProgram);
  glDeleteProgram(m.particleProgram);
  glDeleteProgram(m.uiProgram);
}

void GlRenderer::setCountFragments(bool on) {
  Impl& m = *m_impl;
#ifdef GL_SAMPLES_PASSED
  if (on && !epoxy_is_desktop_gl()) on = false;  // OpenGL ES 3.0 answers only whether any sample passed
  if (on && !m.fragmentQueries[0][0]) glGenQueries(4, &m.fragmentQueries[0][0]);
#else
  on = false;
#endif
  m.countFragments = on;
  m.queriesIssued[0] = m.queriesIssued[1] = false;
}

void GlRenderer::renderFrame(const std::vector<UiQuad>& quads) {
  Impl& m = *m_impl;
  ++m.frame;
  const int parity = int(m.frame & 1);
#ifdef GL_SAMPLES_PASSED
  if (m.countFragments) {
    // The frame before has been swapped: its counts are ready without waiting.
    if (const int prev = parity ^ 1; m.queriesIssued[prev]) {
      GLuint64 scene = 0, ui = 0;
      glGetQueryObjectui64v(m.fragmentQueries[prev][0], GL_QUERY_RESULT, &scene);
      glGetQueryObjectui64v(m.fragmentQueries[prev][1], GL_QUERY_RESULT, &ui);
      m_stats.sceneFragments = int64_t(scene);
      m_stats.uiFragments = int64_t(ui);
    }
    glBeginQuery(GL_SAMPLES_PASSED, m.fragmentQueries[parity][0]);
  }
#endif
  const Vec2 size = m_window.drawableSize();
  Screen::setSize(int(size.x), int(size.y));
  glViewport(0, 0, GLsizei(size.x), GLsizei(size.y));
  m.drawCalls = 0;
  const auto cameras = detail::camerasInOrder();
  if (cameras.empty()) {
    // Nothing looks at the scene: show a camera's default background rather than whatever the last frame left.
    const Color& sky = Camera::kDefaultBackground;
    glClearColor(sky.r, sky.g, sky.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* cam : cameras) {
    m.drawCamera(*cam, *this, m_stats);
    ++m_stats.cameras;
  }
  m_stats.sceneDrawCalls = m.drawCalls;
#ifdef GL_SAMPLES_PASSED
  if (m.countFragments) {
    glEndQuery(GL_SAMPLES_PASSED);
    glBeginQuery(GL_SAMPLES_PASSED, m.fragmentQueries[parity][1]);
  }
#endif
  m.drawUi(quads, size);
#ifdef GL_SAMPLES_PASSED
  if (m.countFragments) {
    glEndQuery(GL_SAMPLES_PASSED);
    m.queriesIssued[parity] = true;
  }
#endif
  m_stats.uiDrawCalls = m.drawCalls - m_stats.sceneDrawCalls;
  m_stats.drawCalls = m.drawCalls;
  m.forgetDeadMeshes();
}

Image GlRenderer::readPixels() {
  const Vec2 size = m_window.drawableSize();
  Image img;
  img.width = int(size.x);
  img.height = int(size.y);
  std::vector<uint8_t> bottomUp(size_t(img.width) * size_t(img.height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  img.rgba.resize(bottomUp.size());
  const size_t row = size_t(img.width) * 4;
  for (int y = 0; y < img.height; ++y)
    std::copy_n(&bottomUp[size_t(img.height - 1 - y) * row], row, &img.rgba[size_t(y) * row]);
  // The window has no alpha to speak of: a screenshot is opaque.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

void GlRenderer::present() { m_window.swapBuffers(); }

}  // namespace host::render
