// The GL renderer's buffers: meshes uploaded when their version changes, merged batches grown by their appended
// tail, the shared quad indices, and buffers of meshes no longer drawn freed now and then.
#include <algorithm>

#include "host/render/gl_impl.h"
#include "host/render/mesh.h"

namespace host::render {

// Tells whether every triangle's winding agrees with its vertex normals: the face normal from the
// cross product must point to the same side as the sum of the three normals. Corners (0,0,0),
// (1,0,0), (0,1,0) give a face of (0,0,1), which passes with normals along +z and fails with
// normals along -z. Zero normals give a dot product of 0 and fail too, an index out of range
// returns false, and an empty list returns true.
bool windsOneWay(const detail::Vertex* vertices, size_t vertexCount, const uint32_t* indices, size_t count) {
  for (size_t i = 0; i + 2 < count; i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) return false;
    const Vec3 face = glm::cross(vertices[b].position - vertices[a].position, vertices[c].position - vertices[a].position);
    // The squared length of the cross product is compared, which is four times the squared area.
    if (glm::dot(face, face) < 1e-20f) continue;  // degenerate: shows nothing from either side
    if (glm::dot(face, vertices[a].normal + vertices[b].normal + vertices[c].normal) <= 0) return false;
  }
  return true;
}

void GlRenderer::Impl::ensureQuadIndices(size_t quads, GLuint ibo) {
  // The CPU copy only grows and is kept between calls. Quad q uses vertices 4q to 4q+3 as two
  // triangles, so quad 1 is 4, 5, 6 and 6, 7, 4.
  if (quadIndices.size() < quads * 6) {
    quadIndices.clear();
    const size_t n = std::max<size_t>(quads, 1024);
    for (uint32_t q = 0; q < n; ++q)
      quadIndices.insert(quadIndices.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4 + 2, q * 4 + 3, q * 4});
  }
  // The element buffer binding is part of the bound vertex array's state, so the caller's vertex
  // array must be bound already.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quads * 6 * sizeof(uint32_t)), quadIndices.data(), GL_STREAM_DRAW);
}

GpuMesh& GlRenderer::Impl::upload(const MeshPtr& mesh) {
  GpuMesh& g = meshes[mesh.get()];
  g.lastFrame = frame;
  // The map is keyed by address, which a new mesh may reuse after an old one is freed. The weak
  // pointer tells the two apart even when their versions match.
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
    // Missing normals and uvs are filled with zeros, so the vertex layout is the same for every
    // mesh; a mesh without normals then does not count as winding one way.
    verts[i].normal = i < mesh->normals().size() ? mesh->normals()[i] : Vec3(0);
    verts[i].uv = i < mesh->uv().size() ? mesh->uv()[i] : Vec2(0);
  }
  std::vector<uint32_t> indices;
  g.subMeshes.clear();
  for (int s = 0; s < mesh->subMeshCount(); ++s) {
    // Each sub-mesh is kept as its first index and its index count in the one shared buffer:
    // sub-meshes of 6 and 3 indices become (0, 6) and (6, 3).
    g.subMeshes.emplace_back(indices.size(), mesh->triangles(s).size());
    indices.insert(indices.end(), mesh->triangles(s).begin(), mesh->triangles(s).end());
  }
  g.oneWay = windsOneWay(verts.data(), verts.size(), indices.data(), indices.size());
  // Bound before the buffers, because the vertex array records the attribute pointers and the
  // element buffer set below.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(detail::Vertex)), verts.data(), GL_STATIC_DRAW);
  bindMeshAttributes();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
  return g;
}

// The attribute pointers take whichever array buffer is bound at the time, so the vertex buffer
// must be bound first, as must the vertex array that records them.
void GlRenderer::Impl::bindMeshAttributes() {
  const GLsizei stride = sizeof(detail::Vertex);
  attrib(0, 3, stride, offsetof(detail::Vertex, position));
  attrib(1, 3, stride, offsetof(detail::Vertex, normal));
  attrib(2, 2, stride, offsetof(detail::Vertex, uv));
}

GpuMerged& GlRenderer::Impl::uploadMerged(const detail::Batch& b) {
  GpuMerged& g = mergedBatches[b.id];
  g.lastFrame = frame;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    // The attributes need setting only once: later growth gives the same buffer name new storage,
    // and the pointers refer to the name.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    bindMeshAttributes();
  }
  // Bound even when nothing needs uploading, so the batch's vertex array is current on return and
  // the element buffer bound below attaches to it.
  glBindVertexArray(g.vao);
  // The same revision with no fewer vertices and indices means the data on the GPU is still a
  // valid prefix, so only the tail is new.
  const bool appended = g.revision == b.revision && b.vertices.size() >= g.vertices && b.indices.size() >= g.indices;
  if (appended && b.vertices.size() == g.vertices && b.indices.size() == g.indices) return g;
  // Writes elements `from` to `count`, making new storage when the old contents are not kept or do
  // not fit. New storage has half as much again to spare, at least 256 elements: 400 elements
  // reserve 600. It starts without the old contents, so `from` goes back to 0 and everything is
  // written.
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
  // Only the appended triangles are looked at: a stroke growing block by block costs the same at every length.
  const size_t checkFrom = appended ? g.indices : 0;
  // Once a triangle fails the check, the result stays false through later appends, until a new
  // revision checks the whole batch again.
  g.oneWay = (appended ? g.oneWay : true) && windsOneWay(b.vertices.data(), b.vertices.size(),
                                                          b.indices.data() + checkFrom, b.indices.size() - checkFrom);
  put(GL_ARRAY_BUFFER, g.vbo, b.vertices.data(), sizeof(detail::Vertex), appended ? g.vertices : 0, b.vertices.size(),
      g.vertexCapacity, appended);
  put(GL_ELEMENT_ARRAY_BUFFER, g.ibo, b.indices.data(), sizeof(uint32_t), appended ? g.indices : 0, b.indices.size(),
      g.indexCapacity, appended);
  // Recorded only after both uploads, since the old counts above decide where each tail starts.
  g.revision = b.revision;
  g.vertices = b.vertices.size();
  g.indices = b.indices.size();
  return g;
}

void GlRenderer::Impl::forgetDeadMeshes() {
  // Every few seconds, free buffers of meshes that are gone or were not drawn for a while.
  if (frame % 300 != 0) return;
  for (auto it = mergedBatches.begin(); it != mergedBatches.end();) {
    // Merged batches have no weak pointer to test, so age alone frees them. With a sweep every 300
    // frames, buffers go between 601 and 900 frames after their last use; a batch drawn again
    // later gets a new entry and a full upload.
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

}  // namespace host::render
