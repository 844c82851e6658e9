#pragma once
// MeshFilter (which mesh a node shows) and MeshRenderer (with which material it is drawn).
//
//   Node* box = engine().createNode("Box");
//   box->addComponent<MeshFilter>()->setMesh(primitiveMesh(Primitive::Cube));
//   box->addComponent<MeshRenderer>()->setMaterial(MaterialLibrary::global().find("Ink"));
//
// A node is drawn while its MeshRenderer is enabled, the node is active in the hierarchy, a MeshFilter on the same
// node has a mesh, and a camera's culling mask holds the node's layer. Sub-mesh i is drawn with material i (the last
// material when there are fewer). Materials given by name (templates) are looked up in MaterialLibrary::global() when
// first drawn or asked for.

#include <string>
#include <vector>

#include "host/core/component.h"
#include "host/render/material.h"
#include "host/render/mesh.h"

namespace host::render {

class MeshFilter : public Component {
 public:
  /// The mesh shown (may be shared with other filters), or nullptr.
  const MeshPtr& mesh() const { return m_mesh; }
  void setMesh(MeshPtr mesh);
  /// Templates: "Cube", "Sphere", "Cylinder", "Capsule" or "Quad" (logs and keeps the mesh for other names).
  void setPrimitiveName(const std::string& name);

  void onEnable() override;
  void onDisable() override;

 private:
  MeshPtr m_mesh;
};

class MeshRenderer : public Component {
 public:
  /// Material 0 (resolving a name given by setMaterialName); "Default" when none was given.
  MaterialPtr material() const;
  void setMaterial(MaterialPtr material);
  /// Per sub-mesh materials.
  std::vector<MaterialPtr> materials() const;
  void setMaterials(std::vector<MaterialPtr> materials);
  /// Names looked up in MaterialLibrary::global() (templates).
  void setMaterialName(const std::string& name) { setMaterialNames({name}); }
  void setMaterialNames(std::vector<std::string> names);
  /// The material for sub-mesh `subMesh`.
  MaterialPtr materialFor(int subMesh) const;

  void onEnable() override;
  void onDisable() override;

 private:
  void resolve() const;
  mutable std::vector<MaterialPtr> m_materials;
  mutable std::vector<std::string> m_pendingNames;
};

/// Draws the opaque mesh renderers of this node and of every node below it merged, per layer and material, in this
/// node's own space (draw_list.h): for a body of many small meshes that move together, such as the stroke. The
/// merge is extended when a renderer is added below and built again when one is removed or moves relative to this
/// node; moving this node moves the merged draw at no cost.
class MergedMeshes : public Component {
 public:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace host::render
