// The GL renderer's UI pass: the frame's quads, one draw per run of quads on the same texture.
#include <algorithm>
#include <cmath>

#include "host/render/gl_impl.h"

namespace host::render {

namespace {
// An untextured quad of full alpha: its inside covers what is under it (its soft rounded edge does not).
bool opaqueQuad(const UiQuad& q) { return q.texture == 0 && q.color.a >= 1.0f; }
// An untextured quad of no alpha shows nothing (a button's hit area).
bool invisibleQuad(const UiQuad& q) { return q.texture == 0 && q.color.a <= 0.0f; }
}  // namespace

void GlRenderer::Impl::pushUiQuad(const UiQuad& q, size_t index, size_t count, bool alphaTexture) {
  const Vec2 half(q.rect.w * 0.5f, q.rect.h * 0.5f);
  const Vec2 centre(q.rect.x + half.x, q.rect.y + half.y);
  const float radius = std::clamp(q.cornerRadius, 0.0f, std::min(half.x, half.y));
  const Vec4 clip = q.clip ? Vec4(q.clip->x, q.clip->y, q.clip->w, q.clip->h) : Vec4(-1e9f, -1e9f, 2e9f, 2e9f);
  const float a = glm::radians(q.rotationDegrees), ca = std::cos(a), sa = std::sin(a);
  const float depth = 1.0f - 2.0f * float(index + 1) / float(count + 2);
  // Corners bottom-left, bottom-right, top-right, top-left; the top edge shows uv.y.
  const Vec2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  const Vec2 uv[4] = {
      {q.uv.x, q.uv.y + q.uv.h}, {q.uv.x + q.uv.w, q.uv.y + q.uv.h}, {q.uv.x + q.uv.w, q.uv.y}, {q.uv.x, q.uv.y}};
  for (int k = 0; k < 4; ++k) {
    const Vec2 p = centre + Vec2(local[k].x * ca - local[k].y * sa, local[k].x * sa + local[k].y * ca);
    uiVerts.push_back({p, uv[k], q.color, Vec4(local[k], half), Vec2(radius, alphaTexture ? 1 : 0), clip, depth});
  }
}

void GlRenderer::Impl::drawUi(const std::vector<UiQuad>& quads, Vec2 screen) {
  if (quads.empty()) return;
  glUseProgram(uiProgram);
  glUniform2f(uScreen, screen.x, screen.y);
  glUniform1i(uUiTexture, 0);
  glBindVertexArray(uiVao);
  // Painting over each pixel once where it can: the fully opaque pixels of opaque quads go first, nearest (latest)
  // first, writing depth; then every quad in order with blending, where the depth test turns away what an opaque
  // quad painted later covers (a dimmed page under a panel, the panel under its inner face). A pixel ends as the
  // painter's order would leave it: an opaque pixel is the same with or without blending.
  const size_t count = quads.size();
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  uiVerts.clear();
  for (size_t i = count; i-- > 0;)
    if (opaqueQuad(quads[i])) pushUiQuad(quads[i], i, count, false);
  if (!uiVerts.empty()) {
    glDisable(GL_BLEND);
    glUniform1i(uUiOpaquePass, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVerts.size() * sizeof(UiVertex)), uiVerts.data(), GL_STREAM_DRAW);
    ensureQuadIndices(uiVerts.size() / 4, uiIbo);
    glDrawElements(GL_TRIANGLES, GLsizei(uiVerts.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
  }
  glUniform1i(uUiOpaquePass, 0);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  size_t start = 0;
  while (start < count) {
    size_t end = start;
    while (end < count && quads[end].texture == quads[start].texture) ++end;
    uiVerts.clear();
    const bool alphaTexture = [&] {
      auto it = textures.find(quads[start].texture);
      return it != textures.end() && it->second.format == PixelFormat::A8;
    }();
    for (size_t i = start; i < end; ++i)
      if (!invisibleQuad(quads[i])) pushUiQuad(quads[i], i, count, alphaTexture);
    if (!uiVerts.empty()) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, textureId(quads[start].texture));
      glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVerts.size() * sizeof(UiVertex)), uiVerts.data(), GL_STREAM_DRAW);
      ensureQuadIndices(uiVerts.size() / 4, uiIbo);
      glDrawElements(GL_TRIANGLES, GLsizei(uiVerts.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
      ++drawCalls;
    }
    start = end;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
}

}  // namespace host::render
