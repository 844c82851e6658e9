#include "host/render/draw_list.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "host/core/node.h"
#include "host/render/draw_cache.h"

namespace host::render::detail {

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
