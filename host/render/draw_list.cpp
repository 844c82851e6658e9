#include "host/render/draw_list.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "host/core/node.h"
#include "host/render/mesh_renderer.h"

namespace host::render::detail {
namespace {

std::atomic<uint64_t> g_nextBatchId{1};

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

void appendMerged(Batch& b, const Mesh& mesh, int subMesh, const Mat4& m) {
  const uint32_t base = uint32_t(b.vertices.size());
  const auto& v = mesh.vertices();
  const auto& n = mesh.normals();
  const auto& uv = mesh.uv();
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
  for (size_t i = 0; i < v.size(); ++i) {
    Vertex out;
    out.position = Vec3(m * Vec4(v[i], 1));
    out.normal = i < n.size() ? normalMatrix * n[i] : Vec3(0);
    out.uv = i < uv.size() ? uv[i] : Vec2(0);
    b.vertices.push_back(out);
  }
  for (uint32_t idx : mesh.triangles(subMesh)) b.indices.push_back(base + idx);
}

// The matrix from `node`'s space to `root`'s (an ancestor of it, or itself).
Mat4 relativeMatrix(const Node* node, const Node* root) {
  Mat4 m(1);
  for (const Node* n = node; n && n != root; n = n->parent()) m = n->localMatrix() * m;
  return m;
}

template <class T>
void eraseOne(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

class DrawCache {
 public:
  static DrawCache& get() {
    // One per thread, as the engine whose renderers it holds (engines may run side by side on threads of one
    // process); each outlives every renderer and component, whatever the exit order, and stays reachable.
    thread_local DrawCache* cache = [] {
      static std::mutex mutex;
      static auto* all = new std::vector<DrawCache*>();
      std::lock_guard lock(mutex);
      all->push_back(new DrawCache());
      return all->back();
    }();
    return *cache;
  }

  void enabled(MeshRenderer* r) {
    auto& slot = m_entries[r];
    if (slot) return;
    slot = std::make_unique<Entry>();
    Entry* e = slot.get();
    e->renderer = r;
    e->node = r->node();
    e->node->watch();
    m_byNode[e->node].push_back(e);
    m_stale.push_back(e);
  }

  void disabled(MeshRenderer* r) {
    auto it = m_entries.find(r);
    if (it == m_entries.end()) return;
    Entry* e = it->second.get();
    detachItems(*e);
    if (e->stale) eraseOne(m_stale, e);
    auto& list = m_byNode[e->node];
    eraseOne(list, e);
    if (list.empty()) m_byNode.erase(e->node);
    e->node->unwatch();
    m_entries.erase(it);
  }

  void changed(Node* n) {
    auto it = m_byNode.find(n);
    if (it == m_byNode.end()) return;
    for (Entry* e : it->second) markStale(*e);
  }

  void rootChanged(Node* n, bool on) {
    if (on)
      m_roots.insert(n);
    else
      m_roots.erase(n);
    // Every renderer below it is drawn another way now.
    std::vector<Node*> stack{n};
    while (!stack.empty()) {
      Node* x = stack.back();
      stack.pop_back();
      changed(x);
      for (auto& c : x->children())
        if (c->watchedInSubtree() > 0) stack.push_back(c.get());
    }
  }

  void update() {
    if (Material::shaderRevision() != m_shaderRevision) {
      // Some material may have turned transparent or opaque.
      m_shaderRevision = Material::shaderRevision();
      for (auto& [r, e] : m_entries) markStale(*e);
    }
    Node::takeMovedNodes(m_moved);
    for (Node* n : m_moved) nodeMoved(n);
    Mesh::takeChangedMeshes(m_changedMeshes);
    for (Mesh* m : m_changedMeshes)
      if (auto it = m_byMesh.find(m); it != m_byMesh.end())
        for (Entry* e : it->second) markStale(*e);
    std::vector<Entry*> stale;
    stale.swap(m_stale);
    for (Entry* e : stale) build(*e);
    std::vector<InstGroup*> inst;
    inst.swap(m_dirtyInst);
    for (InstGroup* g : inst) resolve(*g);
    std::vector<MergedGroup*> merged;
    merged.swap(m_dirtyMerged);
    for (MergedGroup* g : merged) resolve(*g);
  }

  const std::vector<Batch*>& opaque() const { return m_order; }
  const std::vector<Item*>& transparent() const { return m_transparent; }
  int renderersOn(uint32_t mask) const {
    int n = 0;
    for (int l = 0; l < 32; ++l)
      if (mask & (1u << l)) n += m_layerCount[l];
    return n;
  }

 private:
  void markStale(Entry& e) {
    if (e.stale) return;
    e.stale = true;
    m_stale.push_back(&e);
  }

  Node* rootOf(Node* n) const {
    if (m_roots.empty()) return nullptr;
    for (; n; n = n->parent())
      if (m_roots.count(n)) return n;
    return nullptr;
  }

  void queue(InstGroup& g) {
    if (g.queued) return;
    g.queued = true;
    m_dirtyInst.push_back(&g);
  }
  void queue(MergedGroup& g) {
    if (g.queued) return;
    g.queued = true;
    m_dirtyMerged.push_back(&g);
  }

  InstGroup& instGroup(const InstKey& key) {
    auto& slot = m_inst[key];
    if (!slot) {
      slot = std::make_unique<InstGroup>();
      slot->key = key;
    }
    return *slot;
  }
  MergedGroup& mergedGroup(Node* root, int layer, const Material* material) {
    const MergedKey key{root, layer, material};
    auto& slot = m_merged[key];
    if (!slot) {
      slot = std::make_unique<MergedGroup>();
      slot->key = key;
      slot->root = root;
    }
    return *slot;
  }

  void detachItems(Entry& e) {
    for (auto& item : e.items) {
      Item* it = item.get();
      if (it->transparent) eraseOne(m_transparent, it);
      if (it->inst) {
        eraseOne(it->inst->items, it);
        it->inst->membershipDirty = true;
        queue(*it->inst);
      }
      if (it->merged) {
        eraseOne(it->merged->items, it);
        eraseOne(it->merged->appends, it);
        it->merged->dirty = true;
        queue(*it->merged);
      }
    }
    e.items.clear();
    if (e.mesh) {
      auto& users = m_byMesh[e.mesh.get()];
      eraseOne(users, &e);
      if (users.empty()) m_byMesh.erase(e.mesh.get());
      e.mesh->addUsers(-1);
      e.mesh.reset();
      --m_layerCount[e.layer & 31];
    }
  }

  void build(Entry& e) {
    detachItems(e);
    e.stale = false;
    const bool fresh = e.fresh;
    e.fresh = false;
    MeshFilter* f = e.node->getComponent<MeshFilter>();
    if (!f || !f->mesh() || f->mesh()->vertices().empty()) return;
    e.mesh = f->mesh();
    e.mesh->addUsers(1);
    m_byMesh[e.mesh.get()].push_back(&e);
    e.layer = e.node->layer();
    ++m_layerCount[e.layer & 31];
    e.root = rootOf(e.node);
    for (int sm = 0; sm < e.mesh->subMeshCount(); ++sm) {
      if (e.mesh->triangles(sm).empty()) continue;
      auto item = std::make_unique<Item>();
      Item* it = item.get();
      it->entry = &e;
      it->subMesh = sm;
      it->material = e.renderer->materialFor(sm);
      it->transparent = it->material->transparent();
      e.items.push_back(std::move(item));
      if (it->transparent) {
        m_transparent.push_back(it);
      } else if (e.root) {
        MergedGroup& g = mergedGroup(e.root, e.layer, it->material.get());
        g.items.push_back(it);
        it->merged = &g;
        if (fresh && !g.dirty)
          g.appends.push_back(it);
        else
          g.dirty = true;
        queue(g);
      } else {
        InstGroup& g = instGroup(InstKey{e.layer, it->material.get(), e.mesh.get(), sm});
        g.items.push_back(it);
        it->inst = &g;
        g.membershipDirty = true;
        queue(g);
      }
    }
  }

  // A node with something drawn below it moved, changed layer or changed parent.
  void nodeMoved(Node* x) {
    if (m_roots.count(x)) {
      rootMoved(x);
      if (auto it = m_byNode.find(x); it != m_byNode.end())
        for (Entry* e : it->second) entryMoved(*e);
      return;
    }
    std::vector<Node*>& stack = m_walk;
    stack.assign(1, x);
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      if (auto it = m_byNode.find(n); it != m_byNode.end())
        for (Entry* e : it->second) entryMoved(*e);
      for (auto& c : n->children()) {
        if (c->watchedInSubtree() <= 0) continue;
        if (m_roots.count(c.get()))
          rootMoved(c.get());  // what is merged below it moves with it
        else
          stack.push_back(c.get());
      }
    }
  }

  void rootMoved(Node* root) {
    if (auto it = m_rootGroups.find(root); it != m_rootGroups.end())
      for (MergedGroup* g : it->second) {
        g->transformDirty = true;
        queue(*g);
      }
  }

  void entryMoved(Entry& e) {
    if (e.stale) return;
    if (e.mesh && (e.layer != e.node->layer() || rootOf(e.node) != e.root)) {
      markStale(e);
      return;
    }
    for (auto& item : e.items) {
      Item* it = item.get();
      if (it->inst) {
        it->inst->instancesDirty = true;
        queue(*it->inst);
      }
      if (it->merged) {
        MergedGroup& g = *it->merged;
        const bool appending = std::find(g.appends.begin(), g.appends.end(), it) != g.appends.end();
        if (!appending && !(g.root == e.node)) g.dirty = true;  // the root's own meshes move with it
        queue(g);
      }
    }
  }

  Batch* newBatch(bool merged, const Item& first, int layer) {
    auto b = std::make_unique<Batch>();
    b->merged = merged;
    b->material = first.material;
    b->layer = layer;
    b->id = g_nextBatchId++;
    if (!merged) {
      b->mesh = first.entry->mesh;
      b->subMesh = first.subMesh;
    }
    Batch* raw = b.get();
    m_order.push_back(raw);
    m_ownedBatch = std::move(b);
    return raw;
  }
  void dropBatch(std::unique_ptr<Batch>& b) {
    if (!b) return;
    eraseOne(m_order, b.get());
    b.reset();
  }

  void resolve(InstGroup& g) {
    g.queued = false;
    if (g.items.empty()) {
      dropBatch(g.batch);
      const InstKey key = g.key;
      m_inst.erase(key);  // destroys g
      return;
    }
    const Mesh& mesh = *g.items.front()->entry->mesh;
    const bool lone = g.items.size() == 1 && mesh.vertices().size() <= kMergeVertexLimit;
    if (g.membershipDirty) {
      if (lone) {
        dropBatch(g.batch);
        Item* it = g.items.front();
        if (!it->merged) {
          MergedGroup& w = mergedGroup(nullptr, g.key.layer, it->material.get());
          w.items.push_back(it);
          it->merged = &w;
          w.dirty = true;
          queue(w);
        }
      } else {
        for (Item* it : g.items)
          if (it->merged) {
            eraseOne(it->merged->items, it);
            eraseOne(it->merged->appends, it);
            it->merged->dirty = true;
            queue(*it->merged);
            it->merged = nullptr;
          }
        if (!g.batch) {
          newBatch(false, *g.items.front(), g.key.layer);
          g.batch = std::move(m_ownedBatch);
        }
        g.instancesDirty = true;
      }
      g.membershipDirty = false;
    }
    if (g.batch && g.instancesDirty) {
      g.batch->instances.resize(g.items.size());
      for (size_t i = 0; i < g.items.size(); ++i) g.batch->instances[i] = g.items[i]->entry->node->worldMatrix();
    }
    g.instancesDirty = false;
  }

  void resolve(MergedGroup& g) {
    g.queued = false;
    if (g.items.empty()) {
      dropBatch(g.batch);
      if (g.root) {
        auto it = m_rootGroups.find(g.root);
        if (it != m_rootGroups.end()) {
          eraseOne(it->second, &g);
          if (it->second.empty()) m_rootGroups.erase(it);
        }
      }
      const MergedKey key = g.key;
      m_merged.erase(key);  // destroys g
      return;
    }
    if (!g.batch) {
      newBatch(true, *g.items.front(), g.key.layer);
      g.batch = std::move(m_ownedBatch);
      if (g.root) m_rootGroups[g.root].push_back(&g);
      g.dirty = true;
      g.transformDirty = true;
    }
    Batch& b = *g.batch;
    auto add = [&](const Item& it) {
      const Mat4 m = g.root ? relativeMatrix(it.entry->node, g.root) : it.entry->node->worldMatrix();
      appendMerged(b, *it.entry->mesh, it.subMesh, m);
    };
    if (g.dirty) {
      b.vertices.clear();
      b.indices.clear();
      ++b.revision;
      for (Item* it : g.items) add(*it);
    } else {
      for (Item* it : g.appends) add(*it);
    }
    g.appends.clear();
    g.dirty = false;
    if (g.transformDirty) b.transform = g.root ? g.root->worldMatrix() : Mat4(1);
    g.transformDirty = false;
  }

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

}  // namespace

void meshRendererEnabled(MeshRenderer* renderer) { DrawCache::get().enabled(renderer); }
void meshRendererDisabled(MeshRenderer* renderer) { DrawCache::get().disabled(renderer); }
void meshRenderersChanged(Node* node) {
  if (node) DrawCache::get().changed(node);
}
void mergeRootEnabled(Node* node) { DrawCache::get().rootChanged(node, true); }
void mergeRootDisabled(Node* node) { DrawCache::get().rootChanged(node, false); }

int64_t Batch::triangles() const {
  if (merged) return int64_t(indices.size() / 3);
  return mesh ? int64_t(mesh->triangles(subMesh).size() / 3) * int64_t(instances.size()) : 0;
}

Batch* DrawList::newBatch() {
  if (m_used == m_pool.size()) m_pool.push_back(std::make_unique<Batch>());
  Batch* b = m_pool[m_used++].get();
  b->material.reset();
  b->mesh.reset();
  b->merged = false;
  b->subMesh = 0;
  b->instances.clear();
  return b;
}

namespace {
// The centre of a merged batch's vertices (in its own space), kept per batch and grown with its appended tail.
Vec3 mergedCentre(const Batch& b) {
  struct Kept {
    uint64_t revision = ~0ull;
    size_t vertices = 0;
    Vec3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
  };
  static thread_local std::unordered_map<uint64_t, Kept> kept;
  if (kept.size() > 4096) kept.clear();  // batches come and go; what is dropped is measured again
  Kept& k = kept[b.id];
  if (k.revision != b.revision || k.vertices > b.vertices.size()) k = Kept{b.revision};
  for (size_t i = k.vertices; i < b.vertices.size(); ++i) {
    k.lo = glm::min(k.lo, b.vertices[i].position);
    k.hi = glm::max(k.hi, b.vertices[i].position);
  }
  k.vertices = b.vertices.size();
  return k.vertices ? (k.lo + k.hi) * 0.5f : Vec3(0);
}
}  // namespace

void DrawList::build(const Camera& camera) {
  DrawCache& cache = DrawCache::get();
  cache.update();
  m_used = 0;
  m_opaque.clear();
  m_transparent.clear();
  m_particles.clear();

  const uint32_t mask = camera.cullingMask();
  m_meshRenderers = cache.renderersOn(mask);
  for (Batch* b : cache.opaque())
    if (mask & (1u << (b->layer & 31))) m_opaque.push_back(b);
  // Near to far by each batch's nearest instance (a merged batch by its own origin), so the depth test rejects
  // what is hidden before it is shaded. Batches at the same depth keep the order they were made in.
  if (m_opaque.size() > 1) {
    const Mat4 view = camera.viewMatrix();
    static thread_local std::vector<std::pair<float, Batch*>> keyed;
    keyed.clear();
    for (Batch* b : m_opaque) {
      float nearest = 0;
      if (b->merged) {
        nearest = -(view * (b->transform * Vec4(mergedCentre(*b), 1))).z;
      } else {
        const Vec4 centre(b->mesh ? b->mesh->bounds().center() : Vec3(0), 1);
        nearest = std::numeric_limits<float>::max();
        for (const Mat4& m : b->instances) nearest = std::min(nearest, -(view * (m * centre)).z);
      }
      keyed.emplace_back(nearest, b);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) m_opaque[i] = keyed[i].second;
  }

  // Transparent: far to near, runs of the same material and mesh share an instanced draw.
  struct Clear {
    const Item* item;
    Mat4 world;
    float depth;
  };
  static thread_local std::vector<Clear> clear;
  clear.clear();
  if (!cache.transparent().empty()) {
    const Mat4 view = camera.viewMatrix();
    for (const Item* it : cache.transparent()) {
      const Entry& e = *it->entry;
      if (!(mask & (1u << (e.layer & 31)))) continue;
      const Mat4 world = e.node->worldMatrix();
      clear.push_back({it, world, -(view * (world * Vec4(e.mesh->bounds().center(), 1))).z});
    }
    std::stable_sort(clear.begin(), clear.end(), [](const Clear& a, const Clear& b) { return a.depth > b.depth; });
  }
  for (size_t i = 0; i < clear.size(); ++i) {
    const Item& it = *clear[i].item;
    const bool joins = i > 0 && clear[i - 1].item->material == it.material &&
                       clear[i - 1].item->entry->mesh == it.entry->mesh && clear[i - 1].item->subMesh == it.subMesh;
    if (!joins) {
      Batch* b = newBatch();
      b->material = it.material;
      b->mesh = it.entry->mesh;
      b->subMesh = it.subMesh;
      b->layer = it.entry->layer;
      m_transparent.push_back(b);
    }
    m_transparent.back()->instances.push_back(clear[i].world);
  }

  for (ParticleBurst* p : ParticleBurst::enabled())
    if (mask & (1u << (p->node()->layer() & 31))) p->sprites(m_particles);
}

int64_t DrawList::triangles() const {
  int64_t n = 0;
  for (auto* b : m_opaque) n += b->triangles();
  for (auto* b : m_transparent) n += b->triangles();
  return n + int64_t(m_particles.size()) * 2;
}

int uiDrawCalls(const std::vector<UiQuad>& quads) {
  int calls = 0;
  for (size_t i = 0; i < quads.size(); ++i)
    if (i == 0 || quads[i].texture != quads[i - 1].texture) ++calls;
  return calls;
}

std::vector<Camera*> camerasInOrder() {
  std::vector<Camera*> cams(Camera::enabled().begin(), Camera::enabled().end());
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  return cams;
}

}  // namespace host::render::detail
