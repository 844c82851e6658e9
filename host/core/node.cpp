#include "host/core/node.h"

#include <algorithm>
#include <cassert>

#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/core/scene.h"

namespace host {

Node::Node(std::string name) : m_name(std::move(name)) {}

namespace {
// Nodes reported moved since the last takeMovedNodes (destroyed ones are nulled in place).
std::vector<Node*>& movedNodes() {
  thread_local std::vector<Node*> list;  // an engine and its nodes live on one thread
  return list;
}
}  // namespace

Node::~Node() {
  // Children first, then components: a component's destructor may still look at its node.
  m_children.clear();
  m_components.clear();
  if (m_movedSlot >= 0) movedNodes()[size_t(m_movedSlot)] = nullptr;
  if (m_listedIn) m_listedIn->m_nodes[size_t(m_listedSlot)] = nullptr;
}

ChangeList::~ChangeList() { clear(); }

void ChangeList::clear() {
  for (Node* n : m_nodes)
    if (n) {
      n->m_listedIn = nullptr;
      n->m_listedSlot = -1;
    }
  m_nodes.clear();
}

void ChangeList::take(std::vector<Node*>& out) {
  out.clear();
  for (Node* n : m_nodes)
    if (n) {
      n->m_listedIn = nullptr;
      n->m_listedSlot = -1;
      out.push_back(n);
    }
  m_nodes.clear();
}

void Node::setLayer(int layer) {
  if (layer == m_layer) return;
  m_layer = layer;
  bumpSubtree(this, this);
  reportMoved();
}

void Node::bumpSubtree(Node* from, Node* changed) {
  Node* p = from;
  for (; p; p = p->m_parent) {
    ++p->m_subtreeVersion;
    if (p->m_changeList) break;
  }
  if (!p) return;
  if (!changed->m_listedIn) {
    ChangeList& list = *p->m_changeList;
    changed->m_listedIn = &list;
    changed->m_listedSlot = int(list.m_nodes.size());
    list.m_nodes.push_back(changed);
  }
  for (p = p->m_parent; p; p = p->m_parent) ++p->m_subtreeVersion;
}

void Node::watch() { addWatched(1); }
void Node::unwatch() { addWatched(-1); }

void Node::addWatched(int n) {
  for (Node* p = this; p; p = p->m_parent) p->m_watched += n;
}

void Node::reportMoved() {
  if (m_watched <= 0 || m_movedSlot >= 0) return;
  auto& list = movedNodes();
  m_movedSlot = int(list.size());
  list.push_back(this);
}

void Node::takeMovedNodes(std::vector<Node*>& out) {
  auto& list = movedNodes();
  out.clear();
  for (Node* n : list)
    if (n) {
      n->m_movedSlot = -1;
      out.push_back(n);
    }
  list.clear();
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->m_parent)
    if (!n->m_activeSelf) return false;
  return true;
}

Scene* Node::scene() const {
  const Node* n = this;
  while (n->m_parent) n = n->m_parent;
  return n->m_scene;
}

void Node::setActive(bool on) {
  if (m_activeSelf == on) return;
  const bool was = activeInHierarchy();
  m_activeSelf = on;
  propagateActive(was);
}

bool Node::dying() const {
  const Node* n = this;
  for (;; n = n->m_parent) {
    if (n->m_dying) return true;
    if (!n->m_parent) break;
  }
  return n->m_scene && n->m_scene->m_closing;
}

bool Node::destroyPending() const {
  for (const Node* n = this; n; n = n->m_parent)
    if (n->destroyRequested()) return true;
  return dying();
}

void Node::propagateActive(bool wasActive) {
  if (activeInHierarchy() == wasActive) return;
  syncActive();
}

void Node::syncActive() {
  // The enable and disable hooks may add, move, hide or destroy anything, this subtree and this very node included.
  // So the walk goes over a snapshot, skips what is gone or has moved away (a move brings the moved node in line
  // itself), sets each component to what the tree says now rather than to what it said when the walk began, and
  // ends as soon as this node is gone (a hook destroyed it, or a parent of it, at once).
  Engine* e = Engine::current();
  if (!e) return;
  const Weak<Node> self(this);
  std::vector<Weak<Component>> components;
  components.reserve(m_components.size());
  for (auto& c : m_components) components.emplace_back(c.get());
  for (auto& w : components) {
    Component* c = w.get();
    if (!c || !c->m_created || c->destroyRequested()) continue;
    if (c->activeAndEnabled())
      e->enableComponent(c);
    else
      e->disableComponent(c);
    if (!self) return;
  }
  std::vector<Weak<Node>> children;
  children.reserve(m_children.size());
  for (auto& ch : m_children) children.emplace_back(ch.get());
  for (auto& w : children) {
    if (Node* ch = w.get(); ch && ch->m_parent == this && ch->m_activeSelf) ch->syncActive();
    if (!self) return;
  }
}

Node* Node::createChild(std::string name) { return adoptChild(std::make_unique<Node>(std::move(name))); }

Node* Node::adoptChild(std::unique_ptr<Node> child) {
  child->m_parent = this;
  child->m_scene = nullptr;
  child->invalidateWorld();
  bumpSubtree(this, child.get());
  if (child->m_watched) {
    for (Node* p = this; p; p = p->m_parent) p->m_watched += child->m_watched;
    child->reportMoved();
  }
  m_children.push_back(std::move(child));
  return m_children.back().get();
}

std::unique_ptr<Node> Node::detach() {
  if (m_parent) {
    auto& sib = m_parent->m_children;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    assert(it != sib.end());
    std::unique_ptr<Node> self = std::move(*it);
    sib.erase(it);
    if (m_watched)
      for (Node* p = m_parent; p; p = p->m_parent) p->m_watched -= m_watched;
    bumpSubtree(m_parent, this);
    m_parent = nullptr;
    invalidateWorld();
    reportMoved();
    return self;
  }
  if (m_scene) return m_scene->detachRoot(this);
  return nullptr;
}

void Node::setParent(Node* parent, bool keepWorld) {
  if (parent == m_parent && (parent || m_scene)) return;
  if (dying() || (parent && parent->dying())) {
    // Its destroy hooks already walk (or have walked) that subtree: a node moved out would leave with torn-down
    // components, one moved in would be freed without its hooks.
    if (dying())
      logError("Node '" + m_name + "' cannot move: its destroy hooks are running. Move it before asking for its " +
               "destruction (or its parent's), or instantiate a copy elsewhere");
    else
      logError("Node '" + m_name + "' cannot move under '" + parent->m_name + "': the destroy hooks of '" +
               parent->m_name + "' are running and it would be freed without its own. Destroy it instead");
    return;
  }
  for (Node* p = parent; p; p = p->m_parent) assert(p != this && "a node cannot become its own descendant");
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  const bool wasActive = activeInHierarchy();
  Scene* oldScene = scene();
  std::unique_ptr<Node> self = detach();
  if (!self) return;
  if (parent) {
    parent->adoptChild(std::move(self));
  } else {
    Scene* target = oldScene ? oldScene : engine().activeScene();
    target->adoptRoot(std::move(self));
  }
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
    const Vec3 ps = m_parent ? m_parent->lossyScale() : Vec3(1);
    setLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  markTransformChanged();
  propagateActive(wasActive);
}

int Node::siblingIndex() const {
  const auto& list = m_parent ? m_parent->m_children : (m_scene ? m_scene->m_roots : m_children);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::setSiblingIndex(int index) {
  auto* list = m_parent ? &m_parent->m_children : (m_scene ? &m_scene->m_roots : nullptr);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& c) { return c.get() == this; });
  std::unique_ptr<Node> self = std::move(*it);
  list->erase(it);
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, std::move(self));
}

Node* Node::find(std::string_view path) const {
  const Node* n = this;
  while (!path.empty() && n) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (auto& c : n->m_children)
      if (c->m_name == part && !c->destroyRequested()) {
        next = c.get();
        break;
      }
    n = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Node*>(n);
}

Node* Node::findDeep(std::string_view name) {
  if (m_name == name) return this;
  for (auto& c : m_children)
    if (Node* f = c->findDeep(name)) return f;
  return nullptr;
}

// ---- transform ------------------------------------------------------------------------------------------------

void Node::markTransformChanged() {
  ++m_transformVersion;
  bumpSubtree(m_parent, this);
  invalidateWorld();
  reportMoved();
}

void Node::invalidateWorld() {
  // A node whose matrix is not kept has none kept below it either (computing one computes its ancestors' first),
  // and one whose children computed none since its own was kept has nothing to walk: a moving stroke of thousands
  // of blocks whose matrices nobody asks for costs the same as a single box.
  if (!m_worldValid) return;
  m_worldValid = false;
  if (!m_keptBelow) return;
  m_keptBelow = false;
  for (auto& c : m_children) c->invalidateWorld();
}

void Node::setLocalPosition(const Vec3& p) {
  m_localPosition = p;
  markTransformChanged();
}
void Node::setLocalRotation(const Quat& q) {
  m_localRotation = glm::normalize(q);
  markTransformChanged();
}
void Node::setLocalScale(const Vec3& s) {
  m_localScale = s;
  markTransformChanged();
}

Mat4 Node::localMatrix() const {
  Mat4 m = glm::translate(Mat4(1), m_localPosition) * glm::mat4_cast(m_localRotation);
  return glm::scale(m, m_localScale);
}

Mat4 Node::worldMatrix() const {
  if (!m_worldValid) {
    if (m_parent) {
      m_world = m_parent->worldMatrix() * localMatrix();
      m_parent->m_keptBelow = true;
    } else {
      m_world = localMatrix();
    }
    m_worldValid = true;
  }
  return m_world;
}

Vec3 Node::position() const { return m_parent ? m_parent->transformPoint(m_localPosition) : m_localPosition; }

void Node::setPosition(const Vec3& p) { setLocalPosition(m_parent ? m_parent->inverseTransformPoint(p) : p); }

Quat Node::rotation() const { return m_parent ? m_parent->rotation() * m_localRotation : m_localRotation; }

void Node::setRotation(const Quat& q) { setLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * q : q); }

Vec3 Node::lossyScale() const { return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale; }

Vec3 Node::transformPoint(const Vec3& local) const { return Vec3(worldMatrix() * Vec4(local, 1)); }

Vec3 Node::inverseTransformPoint(const Vec3& world) const { return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1)); }

Vec3 Node::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Node::up() const { return rotation() * Vec3(0, 1, 0); }
Vec3 Node::forward() const { return rotation() * Vec3(0, 0, 1); }
void Node::setRight(const Vec3& dir) { setRotation(rotationBetween(Vec3(1, 0, 0), dir)); }
void Node::setUp(const Vec3& dir) { setRotation(rotationBetween(Vec3(0, 1, 0), dir)); }
void Node::setForward(const Vec3& dir) { setRotation(lookRotation(dir)); }

// ---- components -----------------------------------------------------------------------------------------------

Component* Node::attach(std::unique_ptr<Component> component, bool runHooks) {
  Component* c = component.get();
  c->m_node = this;
  m_components.push_back(std::move(component));
  if (runHooks) engine().awakenComponent(c);
  return c;
}

void Node::destroy() {
  if (Engine* e = Engine::current()) e->requestDestroy(this);
}

}  // namespace host
