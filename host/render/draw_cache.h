#pragma once
// The retained cache behind the draw lists (draw_list.h): every enabled mesh renderer's items, grouped into the
// opaque batches that are kept from frame to frame, and the transparent items gathered again each frame. Only the
// draw list uses it.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/render/draw_list.h"

namespace host::render::detail {

struct Entry;
struct InstGroup;
struct MergedGroup;

// One sub-mesh of one mesh renderer, drawn with one material.
struct Item {
  Entry* entry = nullptr;
  int subMesh = 0;
  MaterialPtr material;
  bool transparent = false;
  InstGroup* inst = nullptr;      // opaque and under no merge root: its (layer, material, mesh, sub-mesh) group
  MergedGroup* merged = nullptr;  // in a merged draw: its layer's world-space one, or its merge root's
};

// One enabled mesh renderer.
struct Entry {
  MeshRenderer* renderer = nullptr;
  Node* node = nullptr;
  MeshPtr mesh;  // counted as a user of the mesh while set
  int layer = 0;
  Node* root = nullptr;  // the merge root it is drawn under, or nullptr
  std::vector<std::unique_ptr<Item>> items;
  bool stale = true;  // to be built again at the next update
  bool fresh = true;  // never built yet: it joins its root's merge by being appended
};

struct InstKey {
  int layer;
  const Material* material;
  const Mesh* mesh;
  int subMesh;
  bool operator==(const InstKey&) const = default;
};
struct InstKeyHash {
  size_t operator()(const InstKey& k) const {
    return std::hash<const void*>()(k.material) * 31 ^ std::hash<const void*>()(k.mesh) * 7 ^ size_t(k.subMesh) * 131 ^
           size_t(k.layer);
  }
};
struct MergedKey {
  const Node* root;
  int layer;
  const Material* material;
  bool operator==(const MergedKey&) const = default;
};
struct MergedKeyHash {
  size_t operator()(const MergedKey& k) const {
    return std::hash<const void*>()(k.root) * 31 ^ std::hash<const void*>()(k.material) * 7 ^ size_t(k.layer);
  }
};

// Opaque items sharing (layer, material, mesh, sub-mesh): one instanced batch when there are two or more or the mesh
// is large; a lone small one is merged into its layer's and material's world-space draw instead.
struct InstGroup {
  InstKey key;
  std::vector<Item*> items;
  std::unique_ptr<Batch> batch;  // while instanced
  bool membershipDirty = true;
  bool instancesDirty = true;
  bool queued = false;
};

// Items merged into one draw: world space (root nullptr) or a merge root's space.
struct MergedGroup {
  MergedKey key;
  Node* root = nullptr;
  std::vector<Item*> items;
  std::vector<Item*> appends;  // added since the last update, to append when nothing else changed
  std::unique_ptr<Batch> batch;
  bool dirty = true;  // built again from all items
  bool transformDirty = true;
  bool queued = false;
};

class DrawCache {
 public:
  /// This thread's cache (one per engine's thread; it outlives every renderer).
  static DrawCache& get();
  /// A mesh renderer began or stopped being drawn.
  void enabled(MeshRenderer* r);
  void disabled(MeshRenderer* r);
  /// The mesh renderers on `n` changed materials or meshes.
  void changed(Node* n);
  /// `n` became, or stopped being, a merge root (MergedMeshes).
  void rootChanged(Node* n, bool on);
  /// Brings the batches up to date with what changed since the last update.
  void update();
  /// The opaque batches, in the order they were made.
  const std::vector<Batch*>& opaque() const { return m_order; }
  /// The transparent items, drawn one by one.
  const std::vector<Item*>& transparent() const { return m_transparent; }
  /// The enabled mesh renderers on the layers of `mask`.
  int renderersOn(uint32_t mask) const;

 private:
  void markStale(Entry& e);
  Node* rootOf(Node* n) const;
  void queue(InstGroup& g);
  void queue(MergedGroup& g);
  InstGroup& instGroup(const InstKey& key);
  MergedGroup& mergedGroup(Node* root, int layer, const Material* material);
  void detachItems(Entry& e);
  void build(Entry& e);

  // A node with something drawn below it moved, changed layer or changed parent.
  void nodeMoved(Node* x);
  void rootMoved(Node* root);
  void entryMoved(Entry& e);
  Batch* newBatch(bool merged, const Item& first, int layer);
  void dropBatch(std::unique_ptr<Batch>& b);
  void resolve(InstGroup& g);
  void resolve(MergedGroup& g);
  std::unordered_map<MeshRenderer*, std::unique_ptr<Entry>> m_entries;
  std::unordered_map<Node*, std::vector<Entry*>> m_byNode;
  std::unordered_map<const Mesh*, std::vector<Entry*>> m_byMesh;
  std::unordered_set<Node*> m_roots;
  std::unordered_map<InstKey, std::unique_ptr<InstGroup>, InstKeyHash> m_inst;
  std::unordered_map<MergedKey, std::unique_ptr<MergedGroup>, MergedKeyHash> m_merged;
  std::unordered_map<const Node*, std::vector<MergedGroup*>> m_rootGroups;
  std::vector<Entry*> m_stale;
  std::vector<InstGroup*> m_dirtyInst;
  std::vector<MergedGroup*> m_dirtyMerged;
  std::vector<Item*> m_transparent;
  std::vector<Batch*> m_order;  // opaque batches, in the order they were made
  std::unique_ptr<Batch> m_ownedBatch;
  int m_layerCount[32] = {};
  uint64_t m_shaderRevision = ~0ull;
  std::vector<Node*> m_moved;
  std::vector<Mesh*> m_changedMeshes;
  std::vector<Node*> m_walk;
};

}  // namespace host::render::detail
