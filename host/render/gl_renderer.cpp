#include "host/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <unordered_map>

#include "host/core/log.h"
#include "host/core/node.h"
#include "host/render/camera.h"
#include "host/render/draw_list.h"
#include "host/render/light.h"
#include "host/render/png_io.h"
#include "host/render/screen.h"

namespace host::render {
namespace {

GLuint compileStage(GLenum stage, const std::string& source, const char* what) {
  GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    logError(std::string("shader ") + what + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
             " does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

const char* programName(ShaderProgram p) {
  switch (p) {
    case ShaderProgram::Mesh:
      return "mesh";
    case ShaderProgram::Particles:
      return "particles";
    case ShaderProgram::Ui:
      return "ui";
  }
  return "?";
}

struct GpuTexture {
  GLuint id = 0;
  int w = 0, h = 0;
  PixelFormat format = PixelFormat::RGBA8;
};

struct GpuMesh {
  std::weak_ptr<Mesh> mesh;
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::vector<std::pair<size_t, size_t>> subMeshes;  // (first index, index count)
  uint64_t lastFrame = 0;
};

// The GPU copy of one merged batch, kept while the batch lives: appended vertices are uploaded alone.
struct GpuMerged {
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint64_t revision = ~0ull;
  size_t vertices = 0, indices = 0;              // uploaded
  size_t vertexCapacity = 0, indexCapacity = 0;  // allocated
  uint64_t lastFrame = 0;
};

struct ParticleVertex {
  Vec3 center;
  Vec2 corner;
  Vec3 sizeAngleShape;
  Color color;
};

struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Color color;
  Vec4 localHalf;   // offset from the quad's centre (unrotated, pixels), half size
  Vec2 radiusKind;  // corner radius in pixels; 1 for A8 textures
  Vec4 clip;        // x, y, w, h in screen pixels
};

void attrib(GLuint index, GLint size, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

}  // namespace

unsigned GlRenderer::compileProgram(ShaderProgram program, bool es) {
  const char* name = programName(program);
  GLuint vs = compileStage(GL_VERTEX_SHADER, shaderSource(program, true, es), name);
  GLuint fs = compileStage(GL_FRAGMENT_SHADER, shaderSource(program, false, es), name);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    logError(std::string("shader ") + name + " does not link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

struct GlRenderer::Impl {
  GLuint meshProgram = 0, particleProgram = 0, uiProgram = 0;
  GLint uMeshViewProjection = -1, uColor = -1, uTexture = -1, uTextured = -1, uLit = -1, uFlat = -1,
        uLightDirection = -1, uLightColor = -1, uAmbient = -1, uCameraPosition = -1;
  GLint uParticleViewProjection = -1, uCameraRight = -1, uCameraUp = -1;
  GLint uScreen = -1, uUiTexture = -1;
  GLuint instanceVbo = 0;
  GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;
  GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
  GLuint white = 0;
  std::unordered_map<TextureHandle, GpuTexture> textures;
  TextureHandle nextTexture = 1;
  std::unordered_map<std::string, TextureHandle> textureFiles;  // material texture paths; 0 for files that failed
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuMerged> mergedBatches;  // by batch id
  uint64_t frame = 0;
  detail::DrawList list;
  std::vector<ParticleVertex> particleVerts;
  std::vector<uint32_t> quadIndices;  // 0 1 2 2 3 0, +4 per quad
  std::vector<UiVertex> uiVerts;
  int drawCalls = 0;

  void ensureQuadIndices(size_t quads, GLuint ibo) {
    if (quadIndices.size() < quads * 6) {
      quadIndices.clear();
      const size_t n = std::max<size_t>(quads, 1024);
      for (uint32_t q = 0; q < n; ++q)
        quadIndices.insert(quadIndices.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4 + 2, q * 4 + 3, q * 4});
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads * 6 * sizeof(uint32_t)), quadIndices.data(), GL_STREAM_DRAW);
  }

  GLuint textureId(TextureHandle h) const {
    auto it = textures.find(h);
    return it == textures.end() ? white : it->second.id;
  }

  TextureHandle materialTexture(const Material& m, GlRenderer& self) {
    if (m.texture()) return m.texture();
    if (m.texturePath().empty()) return 0;
    auto it = textureFiles.find(m.texturePath());
    if (it != textureFiles.end()) return it->second;
    TextureHandle h = 0;
    if (auto img = readPng(m.texturePath())) {
      // Mesh texture coordinates have (0, 0) at the image's bottom left: upload the rows bottom first.
      std::vector<uint8_t> flipped(img->rgba.size());
      const size_t row = size_t(img->width) * 4;
      for (int y = 0; y < img->height; ++y)
        std::copy_n(&img->rgba[size_t(img->height - 1 - y) * row], row, &flipped[size_t(y) * row]);
      h = self.createTexture(img->width, img->height, PixelFormat::RGBA8, flipped.data());
      glBindTexture(GL_TEXTURE_2D, textureId(h));
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    textureFiles[m.texturePath()] = h;
    return h;
  }

  GpuMesh& upload(const MeshPtr& mesh) {
    GpuMesh& g = meshes[mesh.get()];
    g.lastFrame = frame;
    if (g.vao && g.mesh.lock() == mesh && g.version == mesh->version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    g.mesh = mesh;
    g.version = mesh->version();
    std::vector<detail::Vertex> verts(mesh->vertices().size());
    for (size_t i = 0; i < verts.size(); ++i) {
      verts[i].position = mesh->vertices()[i];
      verts[i].normal = i < mesh->normals().size() ? mesh->normals()[i] : Vec3(0);
      verts[i].uv = i < mesh->uv().size() ? mesh->uv()[i] : Vec2(0);
    }
    std::vector<uint32_t> indices;
    g.subMeshes.clear();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
      g.subMeshes.emplace_back(indices.size(), mesh->triangles(s).size());
      indices.insert(indices.end(), mesh->triangles(s).begin(), mesh->triangles(s).end());
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(detail::Vertex)), verts.data(), GL_STATIC_DRAW);
    bindMeshAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    return g;
  }

  static void bindMeshAttributes() {
    const GLsizei stride = sizeof(detail::Vertex);
    attrib(0, 3, stride, offsetof(detail::Vertex, position));
    attrib(1, 3, stride, offsetof(detail::Vertex, normal));
    attrib(2, 2, stride, offsetof(detail::Vertex, uv));
  }

  // Brings the batch's GPU buffers up to date: all of it after a rebuild, only the appended tail otherwise.
  GpuMerged& uploadMerged(const detail::Batch& b) {
    GpuMerged& g = mergedBatches[b.id];
    g.lastFrame = frame;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      bindMeshAttributes();
    }
    glBindVertexArray(g.vao);
    const bool appended = g.revision == b.revision && b.vertices.size() >= g.vertices && b.indices.size() >= g.indices;
    if (appended && b.vertices.size() == g.vertices && b.indices.size() == g.indices) return g;
    auto put = [](GLenum target, GLuint buffer, const void* data, size_t elem, size_t from, size_t count,
                  size_t& capacity, bool keep) {
      glBindBuffer(target, buffer);
      if (!keep || count > capacity) {
        capacity = std::max<size_t>(count + count / 2, 256);
        glBufferData(target, GLsizeiptr(capacity * elem), nullptr, GL_DYNAMIC_DRAW);
        from = 0;
      }
      if (count > from)
        glBufferSubData(target, GLintptr(from * elem), GLsizeiptr((count - from) * elem),
                        static_cast<const char*>(data) + from * elem);
    };
    put(GL_ARRAY_BUFFER, g.vbo, b.vertices.data(), sizeof(detail::Vertex), appended ? g.vertices : 0, b.vertices.size(),
        g.vertexCapacity, appended);
    put(GL_ELEMENT_ARRAY_BUFFER, g.ibo, b.indices.data(), sizeof(uint32_t), appended ? g.indices : 0, b.indices.size(),
        g.indexCapacity, appended);
    g.revision = b.revision;
    g.vertices = b.vertices.size();
    g.indices = b.indices.size();
    return g;
  }

  void forgetDeadMeshes() {
    // Every few seconds, free buffers of meshes that are gone or were not drawn for a while.
    if (frame % 300 != 0) return;
    for (auto it = mergedBatches.begin(); it != mergedBatches.end();) {
      if (frame - it->second.lastFrame > 600) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = mergedBatches.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.mesh.expired() || frame - it->second.lastFrame > 600) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  void setMaterial(const Material& m, GlRenderer& self) {
    glUniform4f(uColor, m.color().r, m.color().g, m.color().b, m.color().a);
    glUniform1i(uLit, m.lit() ? 1 : 0);
    glUniform1i(uFlat, m.shader().flat ? 1 : 0);
    const TextureHandle texture = materialTexture(m, self);
    glUniform1i(uTextured, texture ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureId(texture));
  }

  void drawBatch(const detail::Batch& b, GlRenderer& self) {
    setMaterial(*b.material, self);
    if (b.merged) {
      if (b.indices.empty()) return;
      GpuMerged& g = uploadMerged(b);
      glBindVertexArray(g.vao);
      // Merged vertices are in the batch's space: every vertex reads its transform as the instance matrix.
      for (GLuint i = 0; i < 4; ++i) {
        glDisableVertexAttribArray(3 + i);
        const Vec4 col = b.transform[int(i)];
        glVertexAttrib4f(3 + i, col.x, col.y, col.z, col.w);
      }
      glDrawElements(GL_TRIANGLES, GLsizei(b.indices.size()), GL_UNSIGNED_INT, nullptr);
      ++drawCalls;
      return;
    }
    GpuMesh& g = upload(b.mesh);
    if (size_t(b.subMesh) >= g.subMeshes.size() || g.subMeshes[size_t(b.subMesh)].second == 0) return;
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.instances.size() * sizeof(Mat4)), b.instances.data(), GL_STREAM_DRAW);
    for (GLuint i = 0; i < 4; ++i) {
      attrib(3 + i, 4, sizeof(Mat4), sizeof(Vec4) * i);
      glVertexAttribDivisor(3 + i, 1);
    }
    const auto [first, count] = g.subMeshes[size_t(b.subMesh)];
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(first * sizeof(uint32_t)), GLsizei(b.instances.size()));
    ++drawCalls;
  }

  void drawParticles(const Camera& cam) {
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
    glDepthMask(GL_FALSE);
    glDrawElements(GL_TRIANGLES, GLsizei(sprites.size() * 6), GL_UNSIGNED_INT, nullptr);
    glDepthMask(GL_TRUE);
    ++drawCalls;
  }

  void drawCamera(const Camera& cam, GlRenderer& self, FrameStats& stats) {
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
    list.build(cam);
    stats.meshRenderers += list.meshRenderers();
    stats.triangles += list.triangles();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(meshProgram);
    const Mat4 vp = cam.projectionMatrix() * cam.viewMatrix();
    glUniformMatrix4fv(uMeshViewProjection, 1, GL_FALSE, &vp[0][0]);
    const Vec3 camPos = cam.node()->position();
    glUniform3f(uCameraPosition, camPos.x, camPos.y, camPos.z);
    Vec3 dir = Light::defaultDirection();
    Color lc = Light::kDefaultColor, amb = Light::kDefaultAmbient;
    float intensity = 1;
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

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (auto* b : list.opaque()) drawBatch(*b, self);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (auto* b : list.transparent()) drawBatch(*b, self);
    glDepthMask(GL_TRUE);
    drawParticles(cam);
    glBindVertexArray(0);
  }

  void drawUi(const std::vector<UiQuad>& quads, Vec2 screen) {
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
};

GlRenderer::GlRenderer(Window& window) : m_window(window), m_impl(std::make_unique<Impl>()) {
  Impl& m = *m_impl;
  m.meshProgram = compileProgram(ShaderProgram::Mesh, false);
  m.particleProgram = compileProgram(ShaderProgram::Particles, false);
  m.uiProgram = compileProgram(ShaderProgram::Ui, false);
  m.uMeshViewProjection = glGetUniformLocation(m.meshProgram, "uViewProjection");
  m.uColor = glGetUniformLocation(m.meshProgram, "uColor");
  m.uTexture = glGetUniformLocation(m.meshProgram, "uTexture");
  m.uLit = glGetUniformLocation(m.meshProgram, "uLit");
  m.uTextured = glGetUniformLocation(m.meshProgram, "uTextured");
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
  glDeleteProgram(m.meshProgram);
  glDeleteProgram(m.particleProgram);
  glDeleteProgram(m.uiProgram);
}

TextureHandle GlRenderer::createTexture(int w, int h, PixelFormat format, const uint8_t* pixels) {
  if (w <= 0 || h <= 0) return 0;
  GpuTexture t{0, w, h, format};
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<uint8_t> zero;
  if (!pixels) {
    zero.assign(size_t(w) * size_t(h) * (format == PixelFormat::A8 ? 1 : 4), 0);
    pixels = zero.data();
  }
  if (format == PixelFormat::A8)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const TextureHandle handle = m_impl->nextTexture++;
  m_impl->textures[handle] = t;
  return handle;
}

void GlRenderer::updateTexture(TextureHandle texture, PixelRect area, const uint8_t* pixels) {
  auto it = m_impl->textures.find(texture);
  if (it == m_impl->textures.end() || !pixels) return;
  const GpuTexture& t = it->second;
  if (area.x < 0 || area.y < 0 || area.w <= 0 || area.h <= 0 || area.x + area.w > t.w || area.y + area.h > t.h) {
    logError("texture " + std::to_string(texture) + ": update area lies outside the texture; ignored");
    return;
  }
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const bool a8 = t.format == PixelFormat::A8;
  glTexSubImage2D(GL_TEXTURE_2D, 0, area.x, area.y, area.w, area.h, a8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void GlRenderer::destroyTexture(TextureHandle texture) {
  auto it = m_impl->textures.find(texture);
  if (it == m_impl->textures.end()) return;
  glDeleteTextures(1, &it->second.id);
  m_impl->textures.erase(it);
}

Vec2 GlRenderer::textureSize(TextureHandle texture) const {
  auto it = m_impl->textures.find(texture);
  return it == m_impl->textures.end() ? Vec2(0) : Vec2(it->second.w, it->second.h);
}

void GlRenderer::renderFrame(const std::vector<UiQuad>& quads) {
  Impl& m = *m_impl;
  ++m.frame;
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
  m.drawUi(quads, size);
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
