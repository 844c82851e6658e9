#include "game/core/EventManager.h"

std::string EventTypeName(EventType type) {
  switch (type) {
    case EventType::ScenesLoadEnd:
      return "ScenesLoadEnd";
    case EventType::LeaveLoadEnd:
      return "LeaveLoadEnd";
    case EventType::win:
      return "win";
    case EventType::fail:
      return "fail";
    case EventType::relive:
      return "relive";
  }
  return std::to_string(static_cast<int32_t>(type));
}

void EventManager::OnListenRemove(EventType eventType) {
  auto it = m_EventTable->find(eventType);
  if (it != m_EventTable->end() && it->second.size() == 0) m_EventTable->erase(it);
}

void EventManager::DropExpired(EventType eventType) {
  auto it = m_EventTable->find(eventType);
  if (it == m_EventTable->end() || !it->second.listeners) return;
  it->second.listeners->dropExpired();
  if (it->second.size() == 0) m_EventTable->erase(it);
}

size_t EventManager::ListenerCount(EventType eventType) {
  DropExpired(eventType);
  auto it = m_EventTable->find(eventType);
  return it == m_EventTable->end() ? 0 : it->second.size();
}
