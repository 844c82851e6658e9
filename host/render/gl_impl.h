#pragma once
// Internal to the GL renderer: what it keeps on the GPU and the state its parts share. The work is spread by
// concept: the frame and the renderer's lifetime (gl_renderer.cpp), programs (gl_shaders.cpp), textures
// (gl_textures.cpp), mesh and batch buffers (gl_buffers.cpp), the scene's cameras (gl_scene.cpp), the UI
// (gl_ui.cpp). The window's GL context must be current on the calling thread.

#include "host/render/gl_api.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/render/draw_list.h"
#include "host/render/gl_renderer.h"

namespace host::render {

class Camera;
class Material;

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
  bool oneWay = false;  // every triangle winds counter-clockwise seen from where its normals point: back faces cull
  uint64_t lastFrame = 0;
};

// The GPU copy of one merged batch, kept while the batch lives: appended vertices are uploaded alone.
struct GpuMerged {
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint64_t revision = ~0ull;
  size_t vertices = 0, indices = 0;              // uploaded
  size_t vertexCapacity = 0, indexCapacity = 0;  // allocated
  bool oneWay = true;                            // as GpuMesh::oneWay, over the indices uploaded
  uint64_t lastFrame = 0;
};

/// True when every triangle of `indices` winds counter-clockwise seen from the side its vertex normals point to
/// (degenerate triangles aside): such a mesh can be drawn with its back faces culled and look the same.
bool windsOneWay(const detail::Vertex* vertices, size_t vertexCount, const uint32_t* indices, size_t count);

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
  float depth;      // the quad's place in the painter's order as a depth: later quads are nearer
};

inline void attrib(GLuint index, GLint size, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

struct GlRenderer::Impl {
  GLuint meshProgram = 0, particleProgram = 0, uiProgram = 0;
  GLint uMeshViewProjection = -1, uColor = -1, uTexture = -1, uTextured = -1, uTiling = -1, uLit = -1, uFlat = -1,
        uLightDirection = -1, uLightColor = -1, uAmbient = -1, uCameraPosition = -1;
  GLint uParticleViewProjection = -1, uCameraRight = -1, uCameraUp = -1;
  GLint uScreen = -1, uUiTexture = -1, uUiOpaquePass = -1;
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
  Mat4 view{1};  // the camera's, while its scene is drawn (mirrored: it decides which winding faces the camera)
  // Fragment counting: a query per pass, two frames' worth, each read a frame after it ended.
  bool countFragments = false;
  GLuint fragmentQueries[2][2] = {};  // [frame parity][scene, UI]
  bool queriesIssued[2] = {};

  void ensureQuadIndices(size_t quads, GLuint ibo);
  GLuint textureId(TextureHandle h) const;
  TextureHandle materialTexture(const Material& m, GlRenderer& self);
  GpuMesh& upload(const MeshPtr& mesh);
  static void bindMeshAttributes();
  // Brings the batch's GPU buffers up to date: all of it after a rebuild, only the appended tail otherwise.
  GpuMerged& uploadMerged(const detail::Batch& b);
  void forgetDeadMeshes();
  void setMaterial(const Material& m, GlRenderer& self);
  void drawBatch(const detail::Batch& b, GlRenderer& self, bool cull);
  /// Culls back faces for a mesh that winds one way, drawn with matrices that all mirror or all do not; draws
  /// both sides otherwise.
  void cullFor(bool oneWay, const Mat4* models, size_t count) const;
  void drawParticles(const Camera& cam);
  void drawCamera(const Camera& cam, GlRenderer& self, FrameStats& stats);
  void drawUi(const std::vector<UiQuad>& quads, Vec2 screen);
  /// Appends the four vertices of quad `q`, the `index`th of `count` in painting order.
  void pushUiQuad(const UiQuad& q, size_t index, size_t count, bool alphaTexture);
};

}  // namespace host::render
