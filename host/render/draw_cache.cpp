#include "host/render/draw_cache.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "host/core/node.h"
#include "host/render/mesh_renderer.h"

namespace host::render::detail {
namespace {

std::atomic<uint64_t> g_nextBatchId{1};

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

}  // namespace

DrawCache& DrawCache::get() {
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

void DrawCache::enabled(MeshRenderer* r) {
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

void DrawCache::disabled(MeshRenderer* r) {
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

void DrawCache::changed(Node* n) {
  auto it = m_byNode.find(n);
  if (it == m_byNode.end()) return;
  for (Entry* e : it->second) markStale(*e);
}

void DrawCache::rootChanged(Node* n, bool on) {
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

void DrawCache::update() {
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

int DrawCache::renderersOn(uint32_t mask) const {
  int n = 0;
  for (int l = 0; l < 32; ++l)
    if (mask & (1u << l)) n += m_layerCount[l];
  return n;
}

void DrawCache::markStale(Entry& e) {
  if (e.stale) return;
  e.stale = true;
  m_stale.push_back(&e);
}

Node* DrawCache::rootOf(Node* n) const {
  if (m_roots.empty()) return nullptr;
  for (; n; n = n->parent())
    if (m_roots.count(n)) return n;
  return nullptr;
}

void DrawCache::queue(InstGroup& g) {
  if (g.queued) return;
  g.queued = true;
  m_dirtyInst.push_back(&g);
}

void DrawCache::queue(MergedGroup& g) {
  if (g.queued) return;
  g.queued = true;
  m_dirtyMerged.push_back(&g);
}

InstGroup& DrawCache::instGroup(const InstKey& key) {
  auto& slot = m_inst[key];
  if (!slot) {
    slot = std::make_unique<InstGroup>();
    slot->key = key;
  }
  return *slot;
}

MergedGroup& DrawCache::mergedGroup(Node* root, int layer, const Material* material) {
  const MergedKey key{root, layer, material};
  auto& slot = m_merged[key];
  if (!slot) {
    slot = std::make_unique<MergedGroup>();
    slot->key = key;
    slot->root = root;
  }
  return *slot;
}

void DrawCache::detachItems(Entry& e) {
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

void DrawCache::build(Entry& e) {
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

void DrawCache::nodeMoved(Node* x) {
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

void DrawCache::rootMoved(Node* root) {
  if (auto it = m_rootGroups.find(root); it != m_rootGroups.end())
    for (MergedGroup* g : it->second) {
      g->transformDirty = true;
      queue(*g);
    }
}

void DrawCache::entryMoved(Entry& e) {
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

Batch* DrawCache::newBatch(bool merged, const Item& first, int layer) {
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

void DrawCache::dropBatch(std::unique_ptr<Batch>& b) {
  if (!b) return;
  eraseOne(m_order, b.get());
  b.reset();
}

void DrawCache::resolve(InstGroup& g) {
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

void DrawCache::resolve(MergedGroup& g) {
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

void meshRendererEnabled(MeshRenderer* renderer) { DrawCache::get().enabled(renderer); }
void meshRendererDisabled(MeshRenderer* renderer) { DrawCache::get().disabled(renderer); }
void meshRenderersChanged(Node* node) {
  if (node) DrawCache::get().changed(node);
}
void mergeRootEnabled(Node* node) { DrawCache::get().rootChanged(node, true); }
void mergeRootDisabled(Node* node) { DrawCache::get().rootChanged(node, false); }

}  // namespace host::render::detail
