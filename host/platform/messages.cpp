#include "host/platform/messages.h"

#include <vector>

#include "host/core/log.h"
#include "host/core/node.h"
#include "host/core/scene.h"

namespace host::platform {
namespace {

Node* findActive(Node* node, const std::string& name) {
  if (!node->activeInHierarchy()) return nullptr;
  if (node->name() == name) return node;
  for (const auto& child : node->children())
    if (Node* hit = findActive(child.get(), name)) return hit;
  return nullptr;
}

Node* findTarget(const std::string& name) {
  Engine& e = engine();
  std::vector<Scene*> scenes{&e.persistentScene()};
  for (Scene* s : e.scenes()) scenes.push_back(s);
  for (Scene* s : scenes)
    for (const auto& root : s->roots())
      if (Node* hit = findActive(root.get(), name)) return hit;
  return nullptr;
}

}  // namespace

void PlatformMessages::post(std::string target, std::string method, std::string text) {
  std::lock_guard lock(m_mutex);
  m_queue.push_back({std::move(target), std::move(method), std::move(text)});
}

size_t PlatformMessages::pending() const {
  std::lock_guard lock(m_mutex);
  return m_queue.size();
}

void PlatformMessages::deliver() {
  std::deque<PlatformMessage> now;
  {
    std::lock_guard lock(m_mutex);
    now.swap(m_queue);
  }
  for (const PlatformMessage& m : now) {
    const std::string what = "platform message " + m.target + "." + m.method;
    Node* node = findTarget(m.target);
    if (!node) {
      logWarning(what + ": no active node " + m.target + "; dropped");
      continue;
    }
    // Receivers may change the node's components: walk weak references taken first.
    std::vector<Weak<Component>> receivers;
    for (const auto& c : node->components())
      if (dynamic_cast<MessageReceiver*>(c.get())) receivers.emplace_back(c.get());
    bool taken = false;
    for (const Weak<Component>& c : receivers) {
      if (!c) continue;
      if (dynamic_cast<MessageReceiver*>(c.get())->onPlatformMessage(m.method, m.text)) {
        taken = true;
        break;
      }
    }
    if (!taken) logWarning(what + ": no component of " + m.target + " takes it; dropped");
  }
}

PlatformMessages& messages() { return engine().get<PlatformMessages>(); }

}  // namespace host::platform
