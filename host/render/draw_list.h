#pragma once
// The draw list one camera sees, and how it is batched. Both renderers build it the same way, so the null
// renderer's draw-call counts are the GL renderer's.
//
// Batching:
//   - opaque meshes are grouped by (layer, material, mesh, sub-mesh); a group of two or more becomes one instanced
//     draw;
//   - a small mesh (at most kMergeVertexLimit vertices) alone in its group is merged, transformed to world space on
//     the CPU, into its layer's and material's one merged draw;
//   - the opaque mesh renderers under a node with a MergedMeshes component (the stroke) are merged per layer and
//     material in that node's own space, and drawn with its world matrix: the stroke's blocks and joining meshes
//     cost one draw however long it is, and the merge is extended when a block is added and built again only when
//     one is removed or moves within the stroke, not when the stroke moves;
//   - transparent meshes are drawn far to near; consecutive ones with the same material and mesh share a draw;
//   - every particle of every burst is one draw.
//
// Kept, not rebuilt: the opaque batches live in a per-thread cache (DrawCache, draw_cache.h) that hears of every
// change that matters: mesh renderers enabled, disabled or given other materials, mesh filters given other meshes, a
// mesh shown being edited, a node with something drawn below it moving, changing layer or parent (Node::watch), a
// material's shader changing. A frame does work only for what changed since the last: static and sleeping bodies
// cost nothing. Each camera takes the batches of the layers it sees. Transparent meshes (few) and particles are
// gathered each frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/math.h"
#include "host/render/camera.h"
#include "host/render/material.h"
#include "host/render/mesh.h"
#include "host/render/particle_burst.h"
#include "host/render/ui_batch.h"

namespace host {
class Node;
}

namespace host::render {
class MeshRenderer;
}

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
  // Merged: vertices and indices in the space of `transform` (the identity: world space).
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  Mat4 transform{1};
  /// Bumped whenever the merged vertices are built again; appending leaves it (a renderer uploads only the tail).
  uint64_t revision = 0;
  /// Unique over the process's batches, for what a renderer keeps per batch (GPU buffers).
  uint64_t id = 0;
  int layer = 0;

  int64_t triangles() const;
};

class DrawList {
 public:
  /// Gathers what `camera` sees: the kept opaque batches of its layers (brought up to date first), the transparent
  /// mesh renderers and the particle bursts.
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
  std::vector<std::unique_ptr<Batch>> m_pool;  // transparent batches, reused; m_used first entries live this frame
  size_t m_used = 0;
  std::vector<Batch*> m_opaque;
  std::vector<Batch*> m_transparent;
  std::vector<ParticleSprite> m_particles;
  int m_meshRenderers = 0;
};

// What mesh renderers, mesh filters and MergedMeshes tell the cache (mesh_renderer.cpp).
void meshRendererEnabled(MeshRenderer* renderer);
void meshRendererDisabled(MeshRenderer* renderer);
/// The renderers of `node` draw something else now (material, mesh filter or mesh changed).
void meshRenderersChanged(Node* node);
void mergeRootEnabled(Node* node);
void mergeRootDisabled(Node* node);

/// UI draw calls for a frame's quads: one for each run of quads sharing a texture.
int uiDrawCalls(const std::vector<UiQuad>& quads);

/// Cameras to draw this frame, in ascending depth (enabling order among equals).
std::vector<Camera*> camerasInOrder();

}  // namespace host::render::detail
