#pragma once
// A list of the enabled components of one type, kept in enabling order, that the renderer walks each frame instead
// of searching the scene tree. Components join in onEnable and leave in onDisable (which also runs before they are
// destroyed), so the list never holds a dead pointer.

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace host::render {

template <class T>
class EnabledList {
 public:
  void add(T* c) {
    if (m_members.insert(c).second) m_items.push_back(c);
  }
  void remove(T* c) {
    if (m_members.erase(c)) std::erase(m_items, c);
  }
  const std::vector<T*>& items() const { return m_items; }

 private:
  std::vector<T*> m_items;
  std::unordered_set<const T*> m_members;
};

}  // namespace host::render
