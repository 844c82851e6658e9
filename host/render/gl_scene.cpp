// The GL renderer's scene pass: one camera at a time, opaque batches, then transparent ones, then particles.
#include "host/core/node.h"
#include "host/render/camera.h"
#include "host/render/gl_impl.h"
#include "host/render/light.h"
#include "host/render/material.h"

namespace host::render {

// Writes to whichever program is current, so meshProgram must be in use; drawCamera sees to that
// before the first batch.
void GlRenderer::Impl::setMaterial(const Material& m, GlRenderer& self) {
  glUniform4f(uColor, m.color().r, m.color().g, m.color().b, m.color().a);
  glUniform1i(uLit, m.lit() ? 1 : 0);
  glUniform1i(uFlat, m.shader().flat ? 1 : 0);
  // Has to come before the bind below, since loading a texture file binds other textures on the
  // way.
  const TextureHandle texture = materialTexture(m, self);
  // Handle 0 makes the shader use the plain colour. A handle that is not 0 but no longer known
  // still samples, and gets the white texel.
  glUniform1i(uTextured, texture ? 1 : 0);
  glUniform2f(uTiling, m.mainTextureScale().x, m.mainTextureScale().y);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textureId(texture));
}

namespace {
// The sign tells whether the matrix mirrors: negative if it does, 0 if it flattens space.
// Translation plays no part, as only the upper left 3 by 3 is used.
float det3(const Mat4& m) { return glm::determinant(glm::mat3(m)); }
}  // namespace

// With a view determinant of -1, an unmirrored model gives sign -1 and clockwise fronts; a model
// scaled by (-1, 1, 1) gives +1 and counter-clockwise fronts. One front face setting covers the
// whole instanced draw, so instances of mixed sign, or a flattened one, turn culling off. With no
// matrices the sign stays 0, which does the same.
void GlRenderer::Impl::cullFor(bool oneWay, const Mat4* models, size_t count) const {
  // The camera's view mirrors z, so what winds counter-clockwise in the world winds clockwise on screen; a mirroring
  // model matrix turns it back.
  int sign = 0;
  const float viewDet = det3(view);
  for (size_t i = 0; oneWay && i < count; ++i) {
    const float d = det3(models[i]) * viewDet;
    const int s = d > 0 ? 1 : d < 0 ? -1 : 0;
    if (s == 0 || (sign != 0 && s != sign)) oneWay = false;
    sign = s;
  }
  if (!oneWay || sign == 0) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(sign > 0 ? GL_CCW : GL_CW);
}

// Merged batches draw once with a single transform, others draw one sub-mesh instanced. Both feed
// the same shader inputs, locations 3 to 6, which hold the four columns of the world matrix.
void GlRenderer::Impl::drawBatch(const detail::Batch& b, GlRenderer& self, bool cull) {
  setMaterial(*b.material, self);
  if (b.merged) {
    if (b.indices.empty()) return;
    GpuMerged& g = uploadMerged(b);
    cullFor(cull && g.oneWay, &b.transform, 1);
    glBindVertexArray(g.vao);
    // Merged vertices are in the batch's space: every vertex reads its transform as the instance matrix.
    for (GLuint i = 0; i < 4; ++i) {
      // With the array disabled, the shader reads the attribute's current value, the same for each
      // vertex. That value belongs to the context and not to the vertex array, so it is set again
      // for each draw.
      glDisableVertexAttribArray(3 + i);
      const Vec4 col = b.transform[int(i)];
      glVertexAttrib4f(3 + i, col.x, col.y, col.z, col.w);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(b.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    return;
  }
  GpuMesh& g = upload(b.mesh);
  // A sub-mesh index past the end, or a sub-mesh without indices, draws nothing.
  if (size_t(b.subMesh) >= g.subMeshes.size() || g.subMeshes[size_t(b.subMesh)].second == 0) return;
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // Replacing the whole store for each batch lets the driver hand out fresh memory while earlier
  // draws still read the old. The buffer must stay bound for the attrib calls, which record it.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.instances.size() * sizeof(Mat4)), b.instances.data(), GL_STREAM_DRAW);
  for (GLuint i = 0; i < 4; ++i) {
    attrib(3 + i, 4, sizeof(Mat4), sizeof(Vec4) * i);
    // Steps the column once per instance instead of once per vertex.
    glVertexAttribDivisor(3 + i, 1);
  }
  cullFor(cull && g.oneWay, b.instances.data(), b.instances.size());
  const auto [first, count] = g.subMeshes[size_t(b.subMesh)];
  // The offset is in bytes: a sub-mesh starting at index 36 begins at byte 144.
  glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                          reinterpret_cast<const void*>(first * sizeof(uint32_t)), GLsizei(b.instances.size()));
  ++drawCalls;
}

// Expands each sprite into four vertices that differ only in their corner; the vertex shader turns
// them to face the camera. Corners lie at plus and minus 0.5, so size is the sprite's full width.
// Needs the list already built for this camera and the depth test on, both done by drawCamera.
void GlRenderer::Impl::drawParticles(const Camera& cam) {
  const auto& sprites = list.particles();
  if (sprites.empty()) return;
  particleVerts.clear();
  static const Vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (auto& s : sprites)
    for (auto& c : corners)
      particleVerts.push_back(
          {s.position, c, Vec3(s.size, s.angle, s.shape == ParticleShape::Square ? 1 : 0), s.color});
  glUseProgram(particleProgram);
  const Mat4 vp = cam.projectionMatrix() * cam.viewMatrix();
  glUniformMatrix4fv(uParticleViewProjection, 1, GL_FALSE, &vp[0][0]);
  const Vec3 right = cam.node()->right(), up = cam.node()->up();
  glUniform3f(uCameraRight, right.x, right.y, right.z);
  glUniform3f(uCameraUp, up.x, up.y, up.z);
  glBindVertexArray(particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleVerts.size() * sizeof(ParticleVertex)), particleVerts.data(),
               GL_STREAM_DRAW);
  ensureQuadIndices(sprites.size(), particleIbo);
  glEnable(GL_BLEND);
  // Sprites are tested against the scene's depth but do not write their own, or the see-through
  // parts of one would hide those drawn after it. Writing is turned back on because later clears
  // depend on it.
  glDepthMask(GL_FALSE);
  glDrawElements(GL_TRIANGLES, GLsizei(sprites.size() * 6), GL_UNSIGNED_INT, nullptr);
  glDepthMask(GL_TRUE);
  ++drawCalls;
}

// Clearing only depth draws this camera over the picture so far; clearing nothing also lets
// earlier depth hide it. The statistics are added to, so they sum over the cameras.
void GlRenderer::Impl::drawCamera(const Camera& cam, GlRenderer& self, FrameStats& stats) {
  switch (cam.clearFlags()) {
    case ClearFlags::Color: {
      const Color& c = cam.backgroundColor();
      glClearColor(c.r, c.g, c.b, c.a);
      glDepthMask(GL_TRUE);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case ClearFlags::Depth:
      glDepthMask(GL_TRUE);
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case ClearFlags::Nothing:
      break;
  }
  // Refills the one list the renderer shares between cameras, so it must precede all the draws
  // below, particles included.
  list.build(cam);
  stats.meshRenderers += list.meshRenderers();
  stats.triangles += list.triangles();

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glUseProgram(meshProgram);
  // Kept in the member because cullFor needs its determinant; it must be set before the first
  // batch.
  view = cam.viewMatrix();
  const Mat4 vp = cam.projectionMatrix() * view;
  glUniformMatrix4fv(uMeshViewProjection, 1, GL_FALSE, &vp[0][0]);
  const Vec3 camPos = cam.node()->position();
  glUniform3f(uCameraPosition, camPos.x, camPos.y, camPos.z);
  Vec3 dir = Light::defaultDirection();
  Color lc = Light::kDefaultColor, amb = Light::kDefaultAmbient;
  float intensity = 1;
  // Without a main light the defaults stand, so lit materials do not go black. Intensity scales
  // the light's colour but not the ambient.
  if (Light* l = Light::main()) {
    dir = l->direction();
    lc = l->color();
    amb = l->ambientColor();
    intensity = l->intensity();
  }
  glUniform3f(uLightDirection, dir.x, dir.y, dir.z);
  glUniform3f(uLightColor, lc.r * intensity, lc.g * intensity, lc.b * intensity);
  glUniform3f(uAmbient, amb.r, amb.g, amb.b);
  glUniform1i(uTexture, 0);

  // The previous camera leaves blending on, so the opaque pass sets its own state afresh.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  // Opaque batches come near to far: the depth test turns hidden pixels away before they are shaded, and the back
  // faces of closed meshes are not drawn at all. Transparent ones show both sides, as glass does.
  for (auto* b : list.opaque()) drawBatch(*b, self, true);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  for (auto* b : list.transparent()) drawBatch(*b, self, false);
  // If there were no transparent batches, culling would still be as the last opaque batch left it,
  // and would reach the particles.
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  drawParticles(cam);
  glBindVertexArray(0);
}

}  // namespace host::render
