#pragma once
// Nodes: the scene tree. A node owns its children and its components.
//
// Transforms: local position, rotation and scale relative to the parent; world values derive from the chain.
// Directions: right = +x, up = +y, forward = +z of the node's world rotation.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/component.h"
#include "host/core/math.h"
#include "host/core/object.h"

namespace host {

class Scene;
class Node;

/// Collects the nodes at or below one node that changed (their local transform, their layer or their parent) since
/// it was last emptied, each once: a physics body looks at the colliders of those nodes only, not at every collider
/// below it. A node changing reports to the nearest list above it (itself included for a layer). Nodes destroyed
/// while listed are left out.
class ChangeList {
 public:
  ChangeList() = default;
  ChangeList(const ChangeList&) = delete;
  ChangeList& operator=(const ChangeList&) = delete;
  ~ChangeList();
  bool empty() const { return m_nodes.empty(); }
  /// Hands over the nodes listed (in the order of their first change) and starts a new list.
  void take(std::vector<Node*>& out);
  void clear();

 private:
  friend class Node;
  std::vector<Node*> m_nodes;
};

class Node : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;

  // ---- naming, activity, layer ----
  const std::string& name() const { return m_name; }
  void setName(std::string name) { m_name = std::move(name); }
  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const;
  /// Shows or hides the node and its subtree; enable/disable hooks run at once.
  void setActive(bool on);
  /// Layer index 0..31 (names come from the project settings, see layers.h).
  int layer() const { return m_layer; }
  /// A watched node (see watch()) that changes layer is reported as moved.
  void setLayer(int layer);
  /// Nodes marked persistent survive scene loads (only root nodes can be).
  bool persistent() const { return m_persistent; }

  // ---- hierarchy ----
  Node* parent() const { return m_parent; }
  Scene* scene() const;
  /// Creates a child at the end of the children.
  Node* createChild(std::string name);
  /// Moves this node under `parent` (nullptr: a root of its scene). With keepWorld the world pose is unchanged.
  void setParent(Node* parent, bool keepWorld = true);
  size_t childCount() const { return m_children.size(); }
  Node* child(size_t i) const { return m_children[i].get(); }
  const std::vector<std::unique_ptr<Node>>& children() const { return m_children; }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling() { setSiblingIndex(1 << 30); }
  /// Finds a descendant by relative path of names ("Cube/1"); nullptr when absent.
  Node* find(std::string_view path) const;
  /// Depth-first search of the subtree (this node first) for a node named `name`.
  Node* findDeep(std::string_view name);
  /// Adopts an already built subtree as the last child (used by template instantiation).
  Node* adoptChild(std::unique_ptr<Node> child);

  // ---- transform ----
  const Vec3& localPosition() const { return m_localPosition; }
  void setLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return m_localRotation; }
  void setLocalRotation(const Quat& q);
  const Vec3& localScale() const { return m_localScale; }
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return quatToEuler(m_localRotation); }
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(eulerToQuat(degrees)); }

  Vec3 position() const;
  void setPosition(const Vec3& p);
  Quat rotation() const;
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return quatToEuler(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(eulerToQuat(degrees)); }
  /// World scale, ignoring rotation-induced shear.
  Vec3 lossyScale() const;
  Mat4 localMatrix() const;
  /// Kept between calls and computed again only after this node or an ancestor moved (or changed parents).
  Mat4 worldMatrix() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;

  Vec3 right() const;
  Vec3 up() const;
  Vec3 forward() const;
  /// The smallest rotation turning world x onto `dir`.
  void setRight(const Vec3& dir);
  void setUp(const Vec3& dir);
  /// Look rotation along `dir` with world up.
  void setForward(const Vec3& dir);

  /// Bumped whenever this node's local transform changes (physics and rendering use it to see teleports).
  uint64_t transformVersion() const { return m_transformVersion; }
  /// Bumped whenever something in this subtree changes as seen from this node: a descendant's local transform, a
  /// layer (this node's own included), a child attached or taken away below it. This node's own transform does not
  /// count. A physics body checks its colliders only when this has moved on.
  uint64_t subtreeVersion() const { return m_subtreeVersion; }

  /// The list this node's subtree reports its changes to (nullptr: none here, they go on up). Not owned.
  void setChangeList(ChangeList* list) { m_changeList = list; }
  ChangeList* changeList() const { return m_changeList; }

  // ---- watching moves (the renderer keeps its draw list up to date this way) ----
  /// Marks this node as watched (counted: each watch() needs an unwatch()). Whenever a node with a watched node in
  /// its subtree (itself included) changes its local transform, its layer or its parent, it is reported once to
  /// takeMovedNodes() until that is called; nodes with nothing watched below them cost nothing to move.
  void watch();
  void unwatch();
  /// Watched nodes in this subtree, itself included.
  int watchedInSubtree() const { return m_watched; }
  /// Hands over the nodes reported since the last call (each once, in the order of their first change; a node
  /// destroyed meanwhile is left out) and starts a new report.
  static void takeMovedNodes(std::vector<Node*>& out);

  // ---- components ----
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c), true);
    return raw;
  }
  /// Attaches a component; with runHooks false its created/enabled hooks wait for Engine::awaken.
  Component* attach(std::unique_ptr<Component> component, bool runHooks);
  template <class T>
  T* getComponent() const {
    for (auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) return t;
    return nullptr;
  }
  /// getComponent<T> without RTTI, for walks run every frame: the first component carrying T::kKindTag
  /// (Component::kindTags) that is not on its way out.
  template <class T>
  T* getTagged() const {
    for (auto& c : m_components)
      if ((c->kindTags() & T::kKindTag) && !c->destroyRequested()) return static_cast<T*>(c.get());
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) out.push_back(t);
    return out;
  }
  /// This node first, then descendants depth-first; `includeInactive` also searches hidden nodes.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (auto& ch : m_children)
      if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (auto& ch : m_children) ch->getComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Node* n = this; n; n = n->m_parent)
      if (T* t = n->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

  /// Asks for destruction of this node and its subtree at the end of the frame.
  void destroy();

 private:
  friend class Engine;
  friend class Scene;
  friend class Component;
  friend class ChangeList;
  void markTransformChanged();
  void invalidateWorld();
  /// Bumps subtreeVersion on `from` and every node above it, and lists `changed` in the nearest change list there.
  static void bumpSubtree(Node* from, Node* changed);
  void reportMoved();
  void addWatched(int n);
  void propagateActive(bool wasActive);
  /// Brings every component of the subtree in line with the tree as it is now (enabled or not).
  void syncActive();
  /// Destroy hooks are running for this node's subtree, or for its scene.
  bool dying() const;
  /// dying(), or a destroy was asked for this node or an ancestor: nothing new starts here.
  bool destroyPending() const;
  std::unique_ptr<Node> detach();

  std::string m_name;
  bool m_activeSelf = true;
  bool m_persistent = false;
  bool m_dying = false;  // its destroy hooks are running (set on the whole subtree before the first one)
  int m_layer = 0;
  Node* m_parent = nullptr;
  Scene* m_scene = nullptr;  // set on roots; children ask their root
  std::vector<std::unique_ptr<Node>> m_children;
  std::vector<std::unique_ptr<Component>> m_components;
  Vec3 m_localPosition{0};
  Quat m_localRotation{1, 0, 0, 0};
  Vec3 m_localScale{1};
  uint64_t m_transformVersion = 0;
  uint64_t m_subtreeVersion = 0;
  mutable Mat4 m_world{1};
  mutable bool m_worldValid = false;  // when set, every ancestor's is set too
  mutable bool m_keptBelow = false;   // a child kept its matrix since this node's was last marked stale
  int m_watched = 0;
  int m_movedSlot = -1;  // index in the moved-node report, or -1
  ChangeList* m_changeList = nullptr;  // where changes in this subtree are listed
  ChangeList* m_listedIn = nullptr;    // the change list this node is in, with its slot
  int m_listedSlot = -1;
};

}  // namespace host
