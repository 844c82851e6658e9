#pragma once
// Scenes: named sets of root nodes. The engine keeps the open scenes, the active one, and a persistent scene
// holding the nodes marked to survive scene loads.

#include <memory>
#include <string>
#include <vector>

#include "host/core/node.h"

namespace host {

class Scene {
 public:
  explicit Scene(std::string name) : m_name(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return m_name; }
  /// Creates a root node at the end of the roots.
  Node* createRoot(std::string name);
  /// Adopts a built subtree as a root.
  Node* adoptRoot(std::unique_ptr<Node> node);
  const std::vector<std::unique_ptr<Node>>& roots() const { return m_roots; }
  /// The root named `name`, or nullptr.
  Node* findRoot(const std::string& name) const;

 private:
  friend class Node;
  friend class Engine;
  std::unique_ptr<Node> detachRoot(Node* node);
  std::string m_name;
  std::vector<std::unique_ptr<Node>> m_roots;
  bool m_closing = false;  // being torn down with the engine or by a scene replacement
};

}  // namespace host
