#include "host/render/draw_list.h"

#include <algorithm>
#include <unordered_map>

#include "host/core/node.h"
#include "host/render/mesh_renderer.h"

namespace host::render::detail {
namespace {

struct Item {
  MeshRenderer* renderer;
  Mesh* mesh;
  const MeshPtr* meshPtr;
  int subMesh;
  Material* material;
  Mat4 world;
  float viewDepth;  // transparent sorting
};

struct Key {
  const Material* material;
  const Mesh* mesh;
  int subMesh;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    return std::hash<const void*>()(k.material) * 31 ^ std::hash<const void*>()(k.mesh) * 7 ^ size_t(k.subMesh);
  }
};

void appendMerged(Batch& b, const Mesh& mesh, int subMesh, const Mat4& world) {
  const uint32_t base = uint32_t(b.vertices.size());
  const auto& v = mesh.vertices();
  const auto& n = mesh.normals();
  const auto& uv = mesh.uv();
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
  for (size_t i = 0; i < v.size(); ++i) {
    Vertex out;
    out.position = Vec3(world * Vec4(v[i], 1));
    out.normal = i < n.size() ? normalMatrix * n[i] : Vec3(0);
    out.uv = i < uv.size() ? uv[i] : Vec2(0);
    b.vertices.push_back(out);
  }
  for (uint32_t idx : mesh.triangles(subMesh)) b.indices.push_back(base + idx);
}

}  // namespace

int64_t Batch::triangles() const {
  if (merged) return int64_t(indices.size() / 3);
  return mesh ? int64_t(mesh->triangles(subMesh).size() / 3) * int64_t(instances.size()) : 0;
}

Batch* DrawList::newBatch() {
  if (m_used == m_pool.size()) m_pool.emplace_back();
  Batch* b = &m_pool[m_used++];
  b->material.reset();
  b->mesh.reset();
  b->merged = false;
  b->subMesh = 0;
  b->instances.clear();
  b->vertices.clear();
  b->indices.clear();
  return b;
}

void DrawList::build(const Camera& camera) {
  // The pool's vector may grow while batches are handed out, so batches are referred to by index until the end.
  m_used = 0;
  m_opaque.clear();
  m_transparent.clear();
  m_particles.clear();
  m_meshRenderers = 0;

  const uint32_t mask = camera.cullingMask();
  const Mat4 view = camera.viewMatrix();
  static thread_local std::vector<Item> items;
  items.clear();
  for (MeshRenderer* r : MeshRenderer::enabled()) {
    Node* node = r->node();
    if (!(mask & (1u << (node->layer() & 31)))) continue;
    MeshFilter* f = node->getComponent<MeshFilter>();
    if (!f || !f->mesh() || f->mesh()->vertices().empty()) continue;
    ++m_meshRenderers;
    const Mat4 world = node->worldMatrix();
    Mesh* mesh = f->mesh().get();
    for (int sm = 0; sm < mesh->subMeshCount(); ++sm) {
      if (mesh->triangles(sm).empty()) continue;
      Material* mat = r->materialFor(sm).get();
      float depth = 0;
      if (mat->transparent()) depth = -(view * (world * Vec4(mesh->bounds().center(), 1))).z;
      items.push_back({r, mesh, &f->mesh(), sm, mat, world, depth});
    }
  }

  // Opaque: count each group's members first, then hand out batches in first-seen order.
  std::unordered_map<Key, size_t, KeyHash> groupSize;
  for (auto& it : items)
    if (!it.material->transparent()) ++groupSize[Key{it.material, it.mesh, it.subMesh}];
  std::unordered_map<Key, size_t, KeyHash> instanced;            // key -> batch index
  std::unordered_map<const Material*, size_t> mergedByMaterial;  // material -> batch index
  std::vector<size_t> opaqueOrder;
  for (auto& it : items) {
    if (it.material->transparent()) continue;
    const Key key{it.material, it.mesh, it.subMesh};
    const bool merge = groupSize[key] == 1 && it.mesh->vertices().size() <= kMergeVertexLimit;
    if (merge) {
      auto [pos, fresh] = mergedByMaterial.try_emplace(it.material, m_used);
      if (fresh) {
        Batch* b = newBatch();
        b->merged = true;
        b->material = it.renderer->materialFor(it.subMesh);
        opaqueOrder.push_back(pos->second);
      }
      appendMerged(m_pool[pos->second], *it.mesh, it.subMesh, it.world);
    } else {
      auto [pos, fresh] = instanced.try_emplace(key, m_used);
      if (fresh) {
        Batch* b = newBatch();
        b->material = it.renderer->materialFor(it.subMesh);
        b->mesh = *it.meshPtr;
        b->subMesh = it.subMesh;
        opaqueOrder.push_back(pos->second);
      }
      m_pool[pos->second].instances.push_back(it.world);
    }
  }

  // Transparent: far to near, runs of the same material and mesh share an instanced draw.
  std::vector<const Item*> clear;
  for (auto& it : items)
    if (it.material->transparent()) clear.push_back(&it);
  std::stable_sort(clear.begin(), clear.end(),
                   [](const Item* a, const Item* b) { return a->viewDepth > b->viewDepth; });
  std::vector<size_t> transparentOrder;
  for (size_t i = 0; i < clear.size(); ++i) {
    const Item& it = *clear[i];
    const bool joins = i > 0 && clear[i - 1]->material == it.material && clear[i - 1]->mesh == it.mesh &&
                       clear[i - 1]->subMesh == it.subMesh;
    if (!joins) {
      transparentOrder.push_back(m_used);
      Batch* b = newBatch();
      b->material = it.renderer->materialFor(it.subMesh);
      b->mesh = *it.meshPtr;
      b->subMesh = it.subMesh;
    }
    m_pool[transparentOrder.back()].instances.push_back(it.world);
  }

  for (size_t i : opaqueOrder) m_opaque.push_back(&m_pool[i]);
  for (size_t i : transparentOrder) m_transparent.push_back(&m_pool[i]);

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
