#include "host/render/mesh_renderer.h"

#include "host/core/log.h"
#include "host/core/node.h"
#include "host/render/draw_list.h"
#include "host/render/primitives.h"

namespace host::render {

void MeshFilter::setMesh(MeshPtr mesh) {
  if (mesh == m_mesh) return;
  m_mesh = std::move(mesh);
  detail::meshRenderersChanged(node());
}

void MeshFilter::onEnable() { detail::meshRenderersChanged(node()); }
void MeshFilter::onDisable() { detail::meshRenderersChanged(node()); }

void MeshFilter::setPrimitiveName(const std::string& name) {
  if (auto p = primitiveFromName(name)) {
    setMesh(primitiveMesh(*p));
    return;
  }
  logError("MeshFilter on \"" + (node() ? node()->name() : std::string("?")) + "\": no primitive mesh named \"" + name +
           "\" (use Cube, Sphere, Cylinder, Capsule or Quad)");
}

// The draw cache keeps its own entries: enabling and disabling is all it needs to hear.
void MeshRenderer::onEnable() { detail::meshRendererEnabled(this); }
void MeshRenderer::onDisable() { detail::meshRendererDisabled(this); }

void MergedMeshes::onEnable() { detail::mergeRootEnabled(node()); }
void MergedMeshes::onDisable() { detail::mergeRootDisabled(node()); }

void MeshRenderer::resolve() const {
  if (m_pendingNames.empty()) return;
  m_materials.clear();
  for (auto& n : m_pendingNames) m_materials.push_back(MaterialLibrary::global().findOrDefault(n));
  m_pendingNames.clear();
}

MaterialPtr MeshRenderer::material() const { return materialFor(0); }

void MeshRenderer::setMaterial(MaterialPtr material) {
  m_pendingNames.clear();
  m_materials = {std::move(material)};
  detail::meshRenderersChanged(node());
}

std::vector<MaterialPtr> MeshRenderer::materials() const {
  resolve();
  return m_materials;
}

void MeshRenderer::setMaterials(std::vector<MaterialPtr> materials) {
  m_pendingNames.clear();
  m_materials = std::move(materials);
  detail::meshRenderersChanged(node());
}

void MeshRenderer::setMaterialNames(std::vector<std::string> names) {
  m_materials.clear();
  m_pendingNames = std::move(names);
  detail::meshRenderersChanged(node());
}

MaterialPtr MeshRenderer::materialFor(int subMesh) const {
  resolve();
  if (m_materials.empty()) return MaterialLibrary::global().find("Default");
  const size_t i = std::min(size_t(std::max(0, subMesh)), m_materials.size() - 1);
  return m_materials[i] ? m_materials[i] : MaterialLibrary::global().find("Default");
}

}  // namespace host::render
