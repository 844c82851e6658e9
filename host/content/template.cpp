#include "host/content/template.h"
#include "host/core/json.h"

#include <cmath>
#include <deque>
#include <mutex>
#include <set>

#include "host/content/naming.h"
#include "host/content/schema.h"
#include "host/core/engine.h"

namespace host::content {

using Json = nlohmann::json;

namespace {
std::mutex g_layerMutex;
std::function<std::optional<int>(std::string_view)> g_layerResolver;

constexpr int kMaxDepth = 64;         // nesting of nodes and includes
constexpr size_t kMaxNodes = 200000;  // nodes in one copy

const std::set<std::string, std::less<>>& nodeKeys() {
  static const std::set<std::string, std::less<>> keys{"name",  "active",     "layer",    "position", "rotation",
                                                       "scale", "components", "children", "template", "comment"};
  return keys;
}
}  // namespace

void setLayerResolver(std::function<std::optional<int>(std::string_view)> resolver) {
  std::lock_guard lock(g_layerMutex);
  g_layerResolver = std::move(resolver);
}

// ---- the prototype a loaded template keeps ---------------------------------------------------------------------

struct ProtoComponent {
  const ComponentType* type = nullptr;
  bool enabled = true;
  std::vector<std::unique_ptr<FieldValue>> values;  // source order
};

struct ProtoNode {
  std::string name;
  std::shared_ptr<const Template> include;  // set: this node is a copy of that template's root, then the overrides
  std::optional<std::string> nameOverride;
  bool active = true;
  bool hasActive = false;
  int layer = 0;
  bool hasLayer = false;
  std::optional<Vec3> position;
  std::optional<Quat> rotation;
  std::optional<Vec3> scale;
  std::vector<ProtoComponent> components;
  std::vector<std::unique_ptr<ProtoNode>> children;
};

// ---- structure checks shared by the builder and the loader ------------------------------------------------------

namespace {

std::string at(const std::string& nodePath) {
  return nodePath.empty() ? std::string("the root") : "node \"" + nodePath + "\"";
}

bool vec3Of(const Json& j, Vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (!j[i].is_number()) return false;
    out[static_cast<int>(i)] = j[i].get<float>();
    if (!std::isfinite(out[static_cast<int>(i)])) return false;  // NaN, infinite, or too large for a float
  }
  return true;
}

// A node's "components": an array of objects, each with a "type" text (their fields are checked by the schemas).
bool checkComponentList(const Json& cs, const std::string& nodePath, std::string& error) {
  if (!cs.is_array()) {
    error = at(nodePath) + ": \"components\" must be an array";
    return false;
  }
  for (size_t i = 0; i < cs.size(); ++i) {
    if (!cs[i].is_object() || !cs[i].contains("type") || !cs[i]["type"].is_string()) {
      error = at(nodePath) + ": component " + std::to_string(i) + " must be an object with a \"type\" text";
      return false;
    }
    if (cs[i].contains("enabled") && !cs[i]["enabled"].is_boolean()) {
      error =
          at(nodePath) + ", component \"" + cs[i]["type"].get<std::string>() + "\": \"enabled\" must be true or false";
      return false;
    }
  }
  return true;
}

// Checks one node's own keys (not its components' fields). Collects includes.
bool checkNodeShape(const Json& j, const std::string& nodePath, bool isRoot, std::vector<std::string>& includes,
                    std::string& error, int depth) {
  if (depth > kMaxDepth) {
    error = at(nodePath) + ": nodes nest deeper than " + std::to_string(kMaxDepth);
    return false;
  }
  if (!j.is_object()) {
    error = at(nodePath) + ": a node must be a JSON object";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!nodeKeys().contains(it.key())) {
      error = at(nodePath) + ": unknown key \"" + it.key() +
              "\" (a node has name, active, layer, position, rotation, "
              "scale, components, children or template)";
      return false;
    }
  const bool include = j.contains("template");
  if (include) {
    const Json& t = j["template"];
    if (!t.is_string() || !validAssetPath(t.get<std::string>())) {
      error = at(nodePath) + ": \"template\" must be an asset path such as \"Levels/Prefab/Car\"";
      return false;
    }
    std::string path = t.get<std::string>();
    if (std::find(includes.begin(), includes.end(), path) == includes.end()) includes.push_back(path);
  }
  if (j.contains("name")) {
    if (!j["name"].is_string() || j["name"].get<std::string>().empty() ||
        j["name"].get<std::string>().find('/') != std::string::npos) {
      error = at(nodePath) + ": \"name\" must be a non-empty text without '/'";
      return false;
    }
  } else if (!isRoot && !include) {
    error = at(nodePath) + ": a child node needs a \"name\"";
    return false;
  }
  if (j.contains("active") && !j["active"].is_boolean()) {
    error = at(nodePath) + ": \"active\" must be true or false";
    return false;
  }
  if (j.contains("layer")) {
    const Json& l = j["layer"];
    if (!(l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() < 32) && !l.is_string()) {
      error = at(nodePath) + ": \"layer\" must be an index 0..31 or a layer name";
      return false;
    }
  }
  for (const char* key : {"position", "rotation", "scale"}) {
    Vec3 v;
    if (j.contains(key) && !vec3Of(j[key], v)) {
      error = at(nodePath) + ": \"" + key + "\" must be an array of 3 finite numbers";
      return false;
    }
  }
  if (j.contains("components") && !checkComponentList(j["components"], nodePath, error)) return false;
  if (j.contains("children")) {
    const Json& ch = j["children"];
    if (!ch.is_array()) {
      error = at(nodePath) + ": \"children\" must be an array";
      return false;
    }
    for (auto& c : ch) {
      std::string childName = c.is_object() && c.contains("name") && c["name"].is_string()
                                  ? c["name"].get<std::string>()
                              : c.is_object() && c.contains("template") && c["template"].is_string()
                                  ? assetNameFor(c["template"].get<std::string>())
                                  : std::string("?");
      std::string childPath = nodePath.empty() ? childName : nodePath + "/" + childName;
      if (!checkNodeShape(c, childPath, false, includes, error, depth + 1)) return false;
    }
  }
  return true;
}

bool checkShape(const Json& doc, AssetKind kind, std::vector<std::string>& includes, std::string& error) {
  if (kind == AssetKind::Scene) {
    if (!doc.is_object() || !doc.contains("roots") || !doc["roots"].is_array()) {
      error = "a scene is an object with a \"roots\" array of nodes";
      return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "roots" && it.key() != "comment") {
        error = "a scene has only \"roots\", not \"" + it.key() + "\"";
        return false;
      }
    for (auto& r : doc["roots"]) {
      std::string name =
          r.is_object() && r.contains("name") && r["name"].is_string() ? r["name"].get<std::string>() : "?";
      if (!checkNodeShape(r, name, false, includes, error, 0)) return false;
    }
    return true;
  }
  if (kind != AssetKind::Template) {
    error = "not a template kind";
    return false;
  }
  return checkNodeShape(doc, "", true, includes, error, 0);
}

std::optional<Json> parseSource(std::string_view text, std::string& error) {
  try {
    std::string why;
    Json doc = host::json::parse(text, &why, /*allowComments=*/true);
    if (doc.is_discarded()) {
      error = "not valid JSON: " + why;
      return std::nullopt;
    }
    return doc;
  } catch (const std::bad_alloc&) {
    error = "not valid JSON: too large";
    return std::nullopt;
  }
}

}  // namespace

bool compileTemplateSource(std::string_view jsonText, AssetKind kind, CompiledTemplate& out, std::string& error) {
  std::optional<Json> doc = parseSource(jsonText, error);
  if (!doc) return false;
  out.includes.clear();
  if (!checkShape(*doc, kind, out.includes, error)) return false;
  std::vector<std::uint8_t> cbor = Json::to_cbor(*doc);
  out.payload.assign(cbor.begin(), cbor.end());
  return true;
}

// ---- loading ----------------------------------------------------------------------------------------------------

struct TemplateLoader {
  Template& t;
  const TemplateResolver& resolver;
  std::string& error;
  size_t nodes = 0;

  std::string where(const std::string& nodePath) const { return "template \"" + t.m_assetPath + "\": " + at(nodePath); }

  // One component of a node: its type and each field's value, checked and converted by the type's schema.
  bool loadComponent(const Json& cj, ProtoComponent& pc, const std::string& nodePath) {
    std::string typeName = cj["type"].get<std::string>();
    pc.type = schemas().find(typeName);
    if (!pc.type) {
      error = where(nodePath) + ": unknown component type \"" + typeName + "\"";
      return false;
    }
    if (cj.contains("enabled")) pc.enabled = cj["enabled"].get<bool>();
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      if (it.key() == "type" || it.key() == "enabled") continue;
      const FieldSchema* f = pc.type->field(it.key());
      if (!f) {
        error = where(nodePath) + ", component \"" + typeName + "\": unknown field \"" + it.key() + "\"";
        return false;
      }
      FieldInput in(&it.value());
      std::string expected;
      std::unique_ptr<FieldValue> value = f->load(in, expected);
      if (!value) {
        error = where(nodePath) + ", component \"" + typeName + "\", field \"" + it.key() + "\": expected " + expected +
                ", got " + in.brief();
        return false;
      }
      pc.values.push_back(std::move(value));
    }
    return true;
  }

  bool loadNode(const Json& j, ProtoNode& p, const std::string& nodePath, const std::string& defaultName) {
    if (++nodes > kMaxNodes) {
      error = "template \"" + t.m_assetPath + "\" has more than " + std::to_string(kMaxNodes) + " nodes";
      return false;
    }
    if (j.contains("template")) {
      std::string inc = j["template"].get<std::string>();
      p.include = resolver ? resolver(inc) : findLoadedTemplate(inc);
      if (!p.include || p.include->kind() != AssetKind::Template || p.include->rootCount() != 1) {
        error = where(nodePath) + ": the included template \"" + inc + "\" is not loaded";
        return false;
      }
      nodes += p.include->nodeCount() - 1;
      if (j.contains("name")) p.nameOverride = j["name"].get<std::string>();
      p.name = p.nameOverride ? *p.nameOverride : p.include->name();
    } else {
      p.name = j.contains("name") ? j["name"].get<std::string>() : defaultName;
    }
    if (j.contains("active")) {
      p.hasActive = true;
      p.active = j["active"].get<bool>();
    }
    if (j.contains("layer")) {
      const Json& l = j["layer"];
      p.hasLayer = true;
      if (l.is_string()) {
        std::optional<int> index;
        {
          std::lock_guard lock(g_layerMutex);
          if (g_layerResolver) index = g_layerResolver(l.get<std::string>());
        }
        if (!index) {
          error = where(nodePath) + ": unknown layer \"" + l.get<std::string>() + "\"";
          return false;
        }
        p.layer = *index;
      } else {
        p.layer = l.get<int>();
      }
    }
    Vec3 v;
    if (j.contains("position") && vec3Of(j["position"], v)) p.position = v;
    if (j.contains("rotation") && vec3Of(j["rotation"], v)) p.rotation = eulerToQuat(v);
    if (j.contains("scale") && vec3Of(j["scale"], v)) p.scale = v;

    if (j.contains("components"))
      for (const Json& cj : j["components"]) {
        ProtoComponent pc;
        if (!loadComponent(cj, pc, nodePath)) return false;
        p.components.push_back(std::move(pc));
      }
    if (j.contains("children"))
      for (const Json& cj : j["children"]) {
        auto child = std::make_unique<ProtoNode>();
        std::string childName =
            cj.contains("name") ? cj["name"].get<std::string>() : assetNameFor(cj["template"].get<std::string>());
        if (!loadNode(cj, *child, nodePath.empty() ? childName : nodePath + "/" + childName, childName)) return false;
        p.children.push_back(std::move(child));
      }
    return true;
  }
};

namespace {

// A node of the prototype by path, includes expanded; children of an include come after its template's children.
const ProtoNode* protoChild(const ProtoNode& p, std::string_view name);

const ProtoNode* protoFind(const ProtoNode& root, std::string_view path) {
  const ProtoNode* n = &root;
  if (path == ".") return n;
  while (!path.empty() && n) {
    size_t slash = path.find('/');
    n = protoChild(*n, path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return n;
}

}  // namespace

struct TemplateAccess {
  static const ProtoNode& root(const Template& t);
  static void setIncludes(Template& t, std::vector<std::string> includes);
  static void setRoots(Template& t, std::vector<std::unique_ptr<ProtoNode>> roots, size_t nodes);
};

namespace {
const ProtoNode* protoChild(const ProtoNode& p, std::string_view name) {
  if (p.include)
    if (const ProtoNode* n = protoChild(TemplateAccess::root(*p.include), name)) return n;
  for (auto& c : p.children)
    if (c->name == name) return c.get();
  return nullptr;
}

// Checks every reference path held by components of `p` (and below, without entering includes, which were checked
// when they loaded) against the tree they will resolve in.
bool checkRefs(const ProtoNode& p, const std::function<bool(std::string_view)>& exists, const std::string& nodePath,
               const std::string& assetPath, std::string& error) {
  for (auto& pc : p.components) {
    for (size_t i = 0; i < pc.values.size(); ++i) {
      std::vector<std::string> paths;
      pc.values[i]->paths(paths);
      for (auto& path : paths)
        if (!exists(path)) {
          error = "template \"" + assetPath + "\": " + at(nodePath) + ", component \"" + pc.type->name() +
                  "\": the reference \"" + path + "\" names no node of the template";
          return false;
        }
    }
  }
  for (auto& c : p.children)
    if (!checkRefs(*c, exists, nodePath.empty() ? c->name : nodePath + "/" + c->name, assetPath, error)) return false;
  return true;
}
}  // namespace

const ProtoNode& TemplateAccess::root(const Template& t) { return *t.m_roots.front(); }

// ---- Template -----------------------------------------------------------------------------------------------------

Template::Template(std::string name, AssetKind kind, std::string assetPath)
    : Asset(std::move(name), kind), m_assetPath(std::move(assetPath)) {}

Template::~Template() = default;

namespace {
std::shared_ptr<Template> loadFromDocument(const Json& doc, std::string assetPath, AssetKind kind, std::string& error,
                                           const TemplateResolver& resolver) {
  std::vector<std::string> includes;
  std::string shapeError;
  if (!checkShape(doc, kind, includes, shapeError)) {
    error = "template \"" + assetPath + "\": " + shapeError;
    return nullptr;
  }
  auto t = std::make_shared<Template>(assetNameFor(assetPath), kind, assetPath);
  TemplateAccess::setIncludes(*t, std::move(includes));
  TemplateLoader loader{*t, resolver, error};
  std::vector<std::unique_ptr<ProtoNode>> roots;
  if (kind == AssetKind::Scene) {
    for (const Json& r : doc["roots"]) {
      auto p = std::make_unique<ProtoNode>();
      std::string name =
          r.contains("name") ? r["name"].get<std::string>() : assetNameFor(r["template"].get<std::string>());
      if (!loader.loadNode(r, *p, name, name)) return nullptr;
      roots.push_back(std::move(p));
    }
    // In a scene, a reference path starts with a root's name.
    auto exists = [&](std::string_view path) {
      size_t slash = path.find('/');
      std::string_view first = path.substr(0, slash);
      for (auto& r : roots)
        if (r->name == first)
          return slash == std::string_view::npos || protoFind(*r, path.substr(slash + 1)) != nullptr;
      return false;
    };
    for (auto& r : roots)
      if (!checkRefs(*r, exists, r->name, assetPath, error)) return nullptr;
  } else {
    auto p = std::make_unique<ProtoNode>();
    if (!loader.loadNode(doc, *p, "", t->name())) return nullptr;
    const ProtoNode& root = *p;
    auto exists = [&](std::string_view path) { return protoFind(root, path) != nullptr; };
    if (!checkRefs(root, exists, "", assetPath, error)) return nullptr;
    roots.push_back(std::move(p));
  }
  TemplateAccess::setRoots(*t, std::move(roots), loader.nodes);
  return t;
}
}  // namespace

void TemplateAccess::setIncludes(Template& t, std::vector<std::string> includes) { t.m_includes = std::move(includes); }
void TemplateAccess::setRoots(Template& t, std::vector<std::unique_ptr<ProtoNode>> roots, size_t nodes) {
  t.m_roots = std::move(roots);
  t.m_nodeCount = nodes;
}

std::shared_ptr<Template> Template::fromSource(std::string_view jsonText, std::string assetPath, AssetKind kind,
                                               std::string& error, const TemplateResolver& resolver) {
  std::string why;
  std::optional<Json> doc = parseSource(jsonText, why);
  if (!doc) {
    error = "template \"" + assetPath + "\": " + why;
    return nullptr;
  }
  return loadFromDocument(*doc, std::move(assetPath), kind, error, resolver);
}

std::shared_ptr<Template> Template::fromPayload(std::string_view payload, std::string assetPath, AssetKind kind,
                                                std::string& error, const TemplateResolver& resolver) {
  std::string why;
  Json doc = host::json::parseCbor(payload, &why);
  if (doc.is_discarded()) {
    error = "template \"" + assetPath + "\": its compiled form is damaged (" + why + ")";
    return nullptr;
  }
  return loadFromDocument(doc, std::move(assetPath), kind, error, resolver);
}

// ---- instantiation -----------------------------------------------------------------------------------------------

namespace {

struct Deferred {
  Component* component;
  const FieldValue* value;
  size_t context;
};

struct CopyBuilder {
  std::deque<RefContext> contexts;  // stable addresses
  std::vector<Deferred> deferred;

  // Builds the node of `p`. `context` is the reference context its fields resolve in; kNew starts one at this node
  // (the root of a template or of an include).
  static constexpr size_t kNew = static_cast<size_t>(-1);

  std::unique_ptr<Node> make(const ProtoNode& p, size_t context) {
    std::unique_ptr<Node> n;
    if (p.include) {
      // The included root with its own context, then this node's overrides and additions in the outer context.
      n = make(TemplateAccess::root(*p.include), kNew);
      if (p.nameOverride) n->setName(*p.nameOverride);
    } else {
      n = std::make_unique<Node>(p.name);
    }
    if (context == kNew) {
      contexts.emplace_back(n.get());
      context = contexts.size() - 1;
    }
    fill(p, *n, context);
    return n;
  }

  void fill(const ProtoNode& p, Node& n, size_t context) {
    if (p.hasActive) n.setActive(p.active);
    if (p.hasLayer) n.setLayer(p.layer);
    if (p.position) n.setLocalPosition(*p.position);
    if (p.rotation) n.setLocalRotation(*p.rotation);
    if (p.scale) n.setLocalScale(*p.scale);
    for (auto& pc : p.components) {
      Component* c = n.attach(pc.type->create(), false);
      if (!pc.enabled) c->setEnabled(false);
      for (auto& v : pc.values) {
        if (v->deferred())
          deferred.push_back(Deferred{c, v.get(), context});
        else
          v->apply(*c, contexts[context]);
      }
    }
    for (auto& ch : p.children) n.adoptChild(make(*ch, context));
  }

  void resolve() {
    for (auto& d : deferred) d.value->apply(*d.component, contexts[d.context]);
  }
};

}  // namespace

std::unique_ptr<Node> Template::build() const {
  if (m_roots.empty()) return nullptr;
  CopyBuilder b;
  std::unique_ptr<Node> root = b.make(*m_roots.front(), CopyBuilder::kNew);
  b.resolve();
  return root;
}

std::unique_ptr<Scene> Template::buildScene(std::string sceneName) const {
  auto scene = std::make_unique<Scene>(std::move(sceneName));
  CopyBuilder b;
  b.contexts.emplace_back(scene.get());  // one context for the whole scene: paths start with a root's name
  for (auto& r : m_roots) scene->adoptRoot(b.make(*r, 0));
  b.resolve();
  return scene;
}

Node* Template::instantiate(Node* parent) const {
  std::unique_ptr<Node> copy = build();
  if (!copy) return nullptr;
  Node* root = nullptr;
  if (parent) {
    root = parent->adoptChild(std::move(copy));
  } else {
    Engine& e = engine();
    if (!e.activeScene()) e.createScene("Main", true);
    root = e.activeScene()->adoptRoot(std::move(copy));
  }
  engine().awaken(root);
  return root;
}

}  // namespace host::content
