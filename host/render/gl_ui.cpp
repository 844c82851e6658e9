// The GL renderer's UI pass: the frame's quads, one draw per run of quads on the same texture.
#include <algorithm>
#include <cmath>

#include "host/render/gl_impl.h"

namespace host::render {

void GlRenderer::Impl::drawUi(const std::vector<UiQuad>& quads, Vec2 screen) {
  if (quads.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glUseProgram(uiProgram);
  glUniform2f(uScreen, screen.x, screen.y);
  glUniform1i(uUiTexture, 0);
  glBindVertexArray(uiVao);
  size_t start = 0;
  while (start < quads.size()) {
    size_t end = start;
    while (end < quads.size() && quads[end].texture == quads[start].texture) ++end;
    uiVerts.clear();
    const bool alphaTexture = [&] {
      auto it = textures.find(quads[start].texture);
      return it != textures.end() && it->second.format == PixelFormat::A8;
    }();
    for (size_t i = start; i < end; ++i) {
      const UiQuad& q = quads[i];
      const Vec2 half(q.rect.w * 0.5f, q.rect.h * 0.5f);
      const Vec2 centre(q.rect.x + half.x, q.rect.y + half.y);
      const float radius = std::clamp(q.cornerRadius, 0.0f, std::min(half.x, half.y));
      const Vec4 clip = q.clip ? Vec4(q.clip->x, q.clip->y, q.clip->w, q.clip->h) : Vec4(-1e9f, -1e9f, 2e9f, 2e9f);
      const float a = glm::radians(q.rotationDegrees), ca = std::cos(a), sa = std::sin(a);
      // Corners bottom-left, bottom-right, top-right, top-left; the top edge shows uv.y.
      const Vec2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
      const Vec2 uv[4] = {
          {q.uv.x, q.uv.y + q.uv.h}, {q.uv.x + q.uv.w, q.uv.y + q.uv.h}, {q.uv.x + q.uv.w, q.uv.y}, {q.uv.x, q.uv.y}};
      for (int k = 0; k < 4; ++k) {
        const Vec2 p = centre + Vec2(local[k].x * ca - local[k].y * sa, local[k].x * sa + local[k].y * ca);
        uiVerts.push_back({p, uv[k], q.color, Vec4(local[k], half), Vec2(radius, alphaTexture ? 1 : 0), clip});
      }
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureId(quads[start].texture));
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVerts.size() * sizeof(UiVertex)), uiVerts.data(), GL_STREAM_DRAW);
    ensureQuadIndices(end - start, uiIbo);
    glDrawElements(GL_TRIANGLES, GLsizei((end - start) * 6), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    start = end;
  }
  glBindVertexArray(0);
}

}  // namespace host::render
