#pragma once
// Templates: node trees with components and their settings, loaded through the field schemas (schema.h).
//
// Source (JSON under content/, compiled by the pack builder into a pack's payload; see docs/content.md):
//
//   {                                         // the root node
//     "name": "PageGame",                     // optional for the root: the asset's name
//     "active": true, "layer": 5,             // layer: an index 0..31, or a name known to the layer resolver
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],   // local; rotation in Euler degrees
//     "components": [ {"type": "BoxCollider", "size": [1, 1, 1], "enabled": true} ],
//     "children": [
//       {"name": "Body", "components": [ ... ]},
//       {"template": "Levels/Prefab/Car", "name": "Car", "position": [0, 1, 0]}   // an include
//     ]
//   }
//
// A scene's source is {"roots": [node, node, ...]}; reference paths in a scene start with a root's name.
//
// An include copies another template's root (with everything under it) at that place. Its own node keys override
// the included root's name, activity, layer and transform; its "components" and "children" are added to the copy.
// Includes are asset paths, so the included template's pack is a dependency of this one (the pack builder lists it
// in the manifest), and it must be loaded when this template loads.
//
// Loading checks everything: node keys, component types (registered names), field names and values, reference
// paths. A template with any error does not load (its pack delivers nothing) and the log says which template, node,
// component and field. Instantiating cannot fail: it copies, assigns the checked values, resolves references inside
// the copy, then runs the created and enabled hooks (Engine::awaken).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/content/asset.h"
#include "host/core/node.h"
#include "host/core/scene.h"

namespace host::content {

class Template;
struct ProtoNode;

/// Finds an included template by asset path; nullptr when it is not loaded.
using TemplateResolver = std::function<std::shared_ptr<const Template>(std::string_view assetPath)>;

/// The resolver templates use when none is given: loaded packs (PackLibrary), then built-in resources.
std::shared_ptr<const Template> findLoadedTemplate(std::string_view assetPath);

/// Resolves layer names written in templates (the project settings' layer names). Without one, layers are indices.
void setLayerResolver(std::function<std::optional<int>(std::string_view name)> resolver);

class Template final : public Asset {
 public:
  Template(std::string name, AssetKind kind, std::string assetPath);
  ~Template() override;

  /// Loads from source JSON text (comments allowed). `kind` is Template or Scene. nullptr + `error` on any error.
  static std::shared_ptr<Template> fromSource(std::string_view jsonText, std::string assetPath, AssetKind kind,
                                              std::string& error, const TemplateResolver& resolver = {});
  /// Loads from a compiled payload (what compileTemplateSource made).
  static std::shared_ptr<Template> fromPayload(std::string_view payload, std::string assetPath, AssetKind kind,
                                               std::string& error, const TemplateResolver& resolver = {});

  const std::string& assetPath() const { return m_assetPath; }
  /// Asset paths this template includes directly, in source order without repeats.
  const std::vector<std::string>& includes() const { return m_includes; }
  /// Root nodes of one copy (1 for a template).
  size_t rootCount() const { return m_roots.size(); }
  /// Nodes in one copy, includes counted.
  size_t nodeCount() const { return m_nodeCount; }

  /// Copies the (first) root under `parent`, or as a root of the active scene when `parent` is nullptr, and runs the
  /// copy's created and enabled hooks. Returns the copy's root.
  Node* instantiate(Node* parent = nullptr) const;
  /// Copies the (first) root without running hooks: adopt it somewhere, then call Engine::awaken on it.
  std::unique_ptr<Node> build() const;
  /// Copies every root into a new scene without running hooks (Engine::replaceScenes awakens them).
  std::unique_ptr<Scene> buildScene(std::string sceneName) const;

 private:
  friend struct TemplateLoader;
  friend struct TemplateAccess;
  std::string m_assetPath;
  std::vector<std::string> m_includes;
  std::vector<std::unique_ptr<ProtoNode>> m_roots;
  size_t m_nodeCount = 0;
};

/// What the pack builder stores for a template or scene.
struct CompiledTemplate {
  std::string payload;                // binary form of the checked source
  std::vector<std::string> includes;  // asset paths included directly
};

/// The pack builder's side: checks the structure of a template's (or scene's) source without the component schemas
/// (which live in the game) and compiles it. Field values are checked when the game loads the template.
bool compileTemplateSource(std::string_view jsonText, AssetKind kind, CompiledTemplate& out, std::string& error);

}  // namespace host::content
