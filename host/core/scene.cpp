#include "host/core/scene.h"

#include <algorithm>

namespace host {

Scene::~Scene() = default;

Node* Scene::createRoot(std::string name) { return adoptRoot(std::make_unique<Node>(std::move(name))); }

Node* Scene::adoptRoot(std::unique_ptr<Node> node) {
  node->m_parent = nullptr;
  node->m_scene = this;
  m_roots.push_back(std::move(node));
  return m_roots.back().get();
}

Node* Scene::findRoot(const std::string& name) const {
  for (auto& r : m_roots)
    if (r->name() == name && !r->destroyRequested()) return r.get();
  return nullptr;
}

std::unique_ptr<Node> Scene::detachRoot(Node* node) {
  auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](auto& r) { return r.get() == node; });
  if (it == m_roots.end()) return nullptr;
  std::unique_ptr<Node> out = std::move(*it);
  m_roots.erase(it);
  out->m_scene = nullptr;
  return out;
}

}  // namespace host
