#pragma once
// Components: behaviour attached to a node.
//
// Lifecycle, in this order, for every component:
//   created    right after it is added to its node (for an instantiated template: once the whole copy exists,
//              parents' components before children's, in component order)
//   enabled    when it becomes enabled with its node active in the hierarchy (also right after created)
//   start      once, in frame step 4 of the first frame it is enabled, before its first fixed update or update
//   fixedUpdate / update / lateUpdate   every frame while enabled and active (frame steps 5, 6, 8)
//   disabled   when it is disabled, its node goes inactive, or before it is destroyed
//   destroyed  at the end of the frame in which destroy was asked (frame step 10), if it was created
//
// Changing the tree inside any hook is allowed. Every walk that runs hooks goes over a snapshot taken when it
// begins, skips what has been destroyed or has moved away since, and acts on the tree as it is when it gets there:
//   added      A component added inside a hook (alone, or with a new node or template copy) is created, and
//              enabled when its node is active, at once (not by the walk that was running). It starts in the next step
//              4 (the same one when added from a start hook) and gets no fixed update, update or late update before it
//              has started.
//   enabled /  setEnabled and setActive run their hooks at once. A walk that reaches a component sets it to what
//   disabled   the tree says then: a node hidden again by an earlier enable hook is not enabled by the rest of it.
//   moved      A node moved by setParent is brought in line with its new place at once (its components enabled or
//              disabled); the walk over its old siblings skips it and misses none of them.
//   destroyed  destroy() only asks, and the object stays until step 10: a component asked to go gets no more
//              per-frame hooks, the components of a node asked to go run the rest of the frame. destroyImmediate
//              runs the disable and destroyed hooks at once, and walks skip what it removed.
//   on its way out   Nothing starts on a node whose destruction is pending: destroy was asked for it or an
//              ancestor, its destroy hooks are running, or its scene is closing. A component added to it gets no
//              hook at all: it reads as asked to go (destroyRequested()) and goes by the end of the frame, with
//              the node or alone. Enabling a component there, or showing the node, enables nothing.
//              Destroy hooks for a subtree run in an order fixed before the first one: children before parents,
//              each node's components in order, each component disabled then destroyed. While they run, no node
//              moves into or out of that subtree (setParent refuses and logs what to do instead).

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/core/math.h"
#include "host/core/object.h"
#include "host/core/routine.h"

namespace host {

class Node;
struct RoutineRecord;

/// What a collision-enter hook is told about the other side.
struct Collision {
  Weak<Component> collider;  // the other collider component
  Weak<Node> node;           // the other collider's node
  Vec3 point{0};             // a contact point, world space
  Vec3 normal{0};            // contact normal, pointing from the other collider towards this one
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  Node* node() const { return m_node; }
  /// Enabled flag of its own.
  bool enabled() const { return m_enabled; }
  void setEnabled(bool on);
  /// Enabled and its node active in the hierarchy.
  bool activeAndEnabled() const;

  /// Starts a routine on this component (see routine.h). Runs it now up to its first wait.
  /// Returns an empty handle (and starts nothing) when the component is not active and enabled.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle& handle) { handle.stop(); }
  void stopAllRoutines();

  /// Asks for this component's destruction at the end of the frame.
  void destroy();

  /// The class name used in messages (the dynamic type's name, demangled).
  std::string className() const;

  /// Bits a facility gives its own component classes (in their constructors), so that walks run every frame find
  /// them without RTTI (Node::getTagged). The UI's are in host/ui/kinds.h.
  uint32_t kindTags() const { return m_kindTags; }

  // ---- hooks (all optional) ----
  virtual void onCreated() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void start() {}
  // The per-frame hooks' own bodies tell the engine that a class does not use them: after the first call the
  // component leaves that hook's list and costs nothing more per frame. Overrides never call these.
  virtual void update() { m_hooks &= static_cast<uint8_t>(~kUpdateHook); }
  virtual void fixedUpdate() { m_hooks &= static_cast<uint8_t>(~kFixedHook); }
  virtual void lateUpdate() { m_hooks &= static_cast<uint8_t>(~kLateHook); }
  virtual void onDestroyed() {}
  /// A collider of this node started overlapping the trigger `other` (or this node's trigger was entered by it).
  virtual void onTriggerEnter(Component& other) { (void)other; }
  virtual void onCollisionEnter(const Collision& collision) { (void)collision; }

 protected:
  void addKindTags(uint32_t tags) { m_kindTags |= tags; }

 private:
  friend class Node;
  friend class Engine;
  friend class Scheduler;
  Node* m_node = nullptr;
  bool m_enabled = true;
  bool m_created = false;
  bool m_started = false;
  static constexpr uint8_t kFixedHook = 1, kUpdateHook = 2, kLateHook = 4;
  bool m_registered = false;                               // enabled: in the engine's hook lists
  uint8_t m_hooks = kFixedHook | kUpdateHook | kLateHook;  // per-frame hooks the class may use
  size_t m_hookSlots[3] = {0, 0, 0};                       // index in each hook list while listed
  std::vector<std::weak_ptr<RoutineRecord>> m_routines;
  uint32_t m_kindTags = 0;
  size_t m_routinesPruneAt = 16;  // the list's size at which ended routines are next pruned
};

/// Demangled name of a type_info.
std::string demangle(const std::type_info& t);

}  // namespace host
