#include "host/render/mesh.h"

#include <algorithm>

#include "host/core/log.h"

namespace host::render {
namespace {
std::vector<Mesh*>& changedMeshes() {
  thread_local std::vector<Mesh*> list;  // an engine and its meshes live on one thread
  return list;
}
}  // namespace

Mesh::~Mesh() {
  if (m_changedSlot >= 0) changedMeshes()[size_t(m_changedSlot)] = nullptr;
}

Mesh::Mesh(const Mesh& other)
    : m_name(other.m_name),
      m_vertices(other.m_vertices),
      m_normals(other.m_normals),
      m_uv(other.m_uv),
      m_subMeshes(other.m_subMeshes),
      m_bounds(other.m_bounds),
      m_version(other.m_version) {}

Mesh& Mesh::operator=(const Mesh& other) {
  if (this == &other) return *this;
  m_name = other.m_name;
  m_vertices = other.m_vertices;
  m_normals = other.m_normals;
  m_uv = other.m_uv;
  m_subMeshes = other.m_subMeshes;
  m_bounds = other.m_bounds;
  touch();
  return *this;
}

void Mesh::touch() {
  ++m_version;
  if (m_users <= 0 || m_changedSlot >= 0) return;
  m_changedSlot = int(changedMeshes().size());
  changedMeshes().push_back(this);
}

void Mesh::takeChangedMeshes(std::vector<Mesh*>& out) {
  out.clear();
  for (Mesh* m : changedMeshes())
    if (m) {
      m->m_changedSlot = -1;
      out.push_back(m);
    }
  changedMeshes().clear();
}

void Mesh::setVertices(std::vector<Vec3> vertices) {
  m_vertices = std::move(vertices);
  if (m_normals.size() != m_vertices.size()) m_normals.clear();
  if (m_uv.size() != m_vertices.size()) m_uv.clear();
  recalculateBounds();
  touch();
}

void Mesh::setNormals(std::vector<Vec3> normals) {
  m_normals = std::move(normals);
  touch();
}

void Mesh::setUv(std::vector<Vec2> uv) {
  m_uv = std::move(uv);
  touch();
}

void Mesh::setSubMeshCount(int count) {
  m_subMeshes.resize(size_t(std::max(1, count)));
  touch();
}

bool Mesh::setTriangles(std::vector<uint32_t> indices, int subMesh) {
  if (subMesh < 0) {
    logError("mesh \"" + m_name + "\": sub-mesh " + std::to_string(subMesh) + " does not exist");
    return false;
  }
  if (indices.size() % 3 != 0) {
    logError("mesh \"" + m_name + "\": " + std::to_string(indices.size()) +
             " triangle indices is not a whole number of triangles; triangles left unchanged");
    return false;
  }
  for (uint32_t i : indices)
    if (i >= m_vertices.size()) {
      logError("mesh \"" + m_name + "\": triangle index " + std::to_string(i) + " is past its " +
               std::to_string(m_vertices.size()) + " vertices; triangles left unchanged");
      return false;
    }
  if (size_t(subMesh) >= m_subMeshes.size()) m_subMeshes.resize(size_t(subMesh) + 1);
  m_subMeshes[size_t(subMesh)] = std::move(indices);
  touch();
  return true;
}

const std::vector<uint32_t>& Mesh::triangles(int subMesh) const {
  static const std::vector<uint32_t> kNone;
  if (subMesh < 0 || size_t(subMesh) >= m_subMeshes.size()) return kNone;
  return m_subMeshes[size_t(subMesh)];
}

size_t Mesh::triangleCount() const {
  size_t n = 0;
  for (auto& s : m_subMeshes) n += s.size() / 3;
  return n;
}

void Mesh::recalculateNormals() {
  std::vector<Vec3> sum(m_vertices.size(), Vec3(0));
  for (auto& s : m_subMeshes)
    for (size_t t = 0; t + 2 < s.size(); t += 3) {
      const Vec3& a = m_vertices[s[t]];
      const Vec3& b = m_vertices[s[t + 1]];
      const Vec3& c = m_vertices[s[t + 2]];
      // The cross product's length is twice the face's area, which is the weight we want.
      const Vec3 n = glm::cross(b - a, c - a);
      sum[s[t]] += n;
      sum[s[t + 1]] += n;
      sum[s[t + 2]] += n;
    }
  for (auto& n : sum) {
    const float len = glm::length(n);
    n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  }
  m_normals = std::move(sum);
  touch();
}

void Mesh::recalculateBounds() {
  if (m_vertices.empty()) {
    m_bounds = {};
    return;
  }
  Bounds b{m_vertices[0], m_vertices[0]};
  for (auto& v : m_vertices) {
    b.min = glm::min(b.min, v);
    b.max = glm::max(b.max, v);
  }
  m_bounds = b;
}

}  // namespace host::render
