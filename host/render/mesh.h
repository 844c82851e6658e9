#pragma once
// Meshes: vertex positions, normals and texture coordinates with triangle lists per sub-mesh.
//
// A mesh is shared (std::shared_ptr) between the mesh filters that show it. Every change bumps version(), which the
// GL renderer compares with what it uploaded, so a mesh edited after it was first drawn is drawn as edited.
// Triangles index the vertex list; a list with an index past the vertices (or not a multiple of 3) is refused with
// a log line and the sub-mesh keeps its previous triangles.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/math.h"

namespace host::render {

/// Axis-aligned box in the mesh's own space.
struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

class Mesh {
 public:
  explicit Mesh(std::string name = "Mesh") : m_name(std::move(name)) {}
  ~Mesh();
  /// A copy has the same geometry, and no draw-list bookkeeping of the original's.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }

  const std::vector<Vec3>& vertices() const { return m_vertices; }
  /// Replaces the positions. Normals and texture coordinates of another length are dropped (drawn as zero) until
  /// set again; bounds follow the positions.
  void setVertices(std::vector<Vec3> vertices);
  const std::vector<Vec3>& normals() const { return m_normals; }
  void setNormals(std::vector<Vec3> normals);
  /// Texture coordinates, channel 0; (0, 0) is the bottom-left of the texture image.
  const std::vector<Vec2>& uv() const { return m_uv; }
  void setUv(std::vector<Vec2> uv);

  int subMeshCount() const { return int(m_subMeshes.size()); }
  void setSubMeshCount(int count);
  /// Sets the triangles of a sub-mesh (3 indices a triangle). Winding does not decide visibility: faces are drawn
  /// from both sides and lit on the side the camera sees.
  /// Returns false (and logs) when an index is out of range or the count is not a multiple of 3.
  bool setTriangles(std::vector<uint32_t> indices, int subMesh = 0);
  const std::vector<uint32_t>& triangles(int subMesh = 0) const;
  /// All sub-meshes' triangle counts added up.
  size_t triangleCount() const;

  /// Per-vertex normals from the triangles: each vertex gets the area-weighted mean of the faces that use it.
  /// Vertices used by no face (or only by degenerate ones) get (0, 1, 0).
  void recalculateNormals();
  const Bounds& bounds() const { return m_bounds; }
  void recalculateBounds();

  /// Bumped by every change.
  uint64_t version() const { return m_version; }

  /// The draw list counts the entries that show this mesh; a change to a mesh shown is reported once to
  /// takeChangedMeshes() until that is called (a mesh destroyed meanwhile is left out).
  void addUsers(int n) { m_users += n; }
  static void takeChangedMeshes(std::vector<Mesh*>& out);

 private:
  void touch();
  int m_users = 0;
  int m_changedSlot = -1;

  std::string m_name;
  std::vector<Vec3> m_vertices;
  std::vector<Vec3> m_normals;
  std::vector<Vec2> m_uv;
  std::vector<std::vector<uint32_t>> m_subMeshes{1};
  Bounds m_bounds;
  uint64_t m_version = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace host::render
