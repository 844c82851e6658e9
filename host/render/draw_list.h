#pragma once
// The draw list one camera sees, and how it is batched. Both renderers build it the same way, so the null
// renderer's draw-call counts are the GL renderer's.
//
// Batching, per frame and camera:
//   - opaque meshes are grouped by (material, mesh, sub-mesh); a group of two or more becomes one instanced draw;
//   - a small mesh (at most kMergeVertexLimit vertices) drawn once with its material is merged, transformed to world
//     space on the CPU, into that material's one merged draw — the stroke's joining meshes, each unique, cost one
//     draw together, and its blocks (one shared cube) one instanced draw, however long the stroke;
//   - transparent meshes are drawn far to near; consecutive ones with the same material and mesh share a draw;
//   - every particle of every burst is one draw.
// Batches and their buffers are reused from frame to frame.

#include <cstdint>
#include <vector>

#include "host/core/math.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/particle_burst.h"
#include "host/render/ui_batch.h"

namespace host::render::detail {

inline constexpr size_t kMergeVertexLimit = 64;

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct Batch {
  MaterialPtr material;
  bool merged = false;
  // Instanced: the mesh, its sub-mesh and one world matrix per instance.
  MeshPtr mesh;
  int subMesh = 0;
  std::vector<Mat4> instances;
  // Merged: world-space vertices and indices.
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  int64_t triangles() const;
};

class DrawList {
 public:
  /// Gathers what `camera` sees from the enabled mesh renderers and particle bursts.
  void build(const Camera& camera);

  const std::vector<Batch*>& opaque() const { return m_opaque; }
  const std::vector<Batch*>& transparent() const { return m_transparent; }
  const std::vector<ParticleSprite>& particles() const { return m_particles; }
  /// Draw calls this list costs.
  int drawCalls() const { return int(m_opaque.size() + m_transparent.size()) + (m_particles.empty() ? 0 : 1); }
  int64_t triangles() const;
  int meshRenderers() const { return m_meshRenderers; }

 private:
  Batch* newBatch();
  std::vector<Batch> m_pool;  // reused; m_used first entries are live this frame
  size_t m_used = 0;
  std::vector<Batch*> m_opaque;
  std::vector<Batch*> m_transparent;
  std::vector<ParticleSprite> m_particles;
  int m_meshRenderers = 0;
};

/// UI draw calls for a frame's quads: one for each run of quads sharing a texture.
int uiDrawCalls(const std::vector<UiQuad>& quads);

/// Cameras to draw this frame, in ascending depth (enabling order among equals).
std::vector<Camera*> camerasInOrder();

}  // namespace host::render::detail
