#include "game/core/RecycleMgr.h"

#include <algorithm>

#include "game/core/Tools.h"
#include "host/core/engine.h"

void RecycleMgr::AddDontDestoryGo(host::Node* gameObject) {
  if (gameObject) host::engine().markPersistent(gameObject);
}

void RecycleMgr::Recycle(const std::string& path, host::Node* go) {
  if (!go) return;
  go->setActive(false);
  go->setParent(node());
  auto& list = rGoList[path];
  std::erase_if(list, [](const host::Weak<host::Node>& w) { return !w.live(); });
  if (std::find(list.begin(), list.end(), go) == list.end()) list.emplace_back(go);
}

host::Node* RecycleMgr::GetGo(const std::string& path) {
  auto it = rGoList.find(path);
  if (it == rGoList.end()) return nullptr;
  auto& list = it->second;
  while (!list.empty()) {
    host::Weak<host::Node> w = list.front();
    list.pop_front();
    if (w.live()) return w.get();
  }
  return nullptr;
}

size_t RecycleMgr::Count(const std::string& path) const {
  auto it = rGoList.find(path);
  if (it == rGoList.end()) return 0;
  return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(), [](auto& w) { return w.live(); }));
}

void AutoRecycle::DoRecycle(float time) {
  host::Weak<AutoRecycle> self(this);
  startRoutine(Tools::DelayDeal(time, [self] {
    if (AutoRecycle* a = self.get()) a->Recycle();
  }));
}

void AutoRecycle::Recycle() {
  if (path.empty()) return;
  if (RecycleMgr* pool = RecycleMgr::Instance())
    pool->Recycle(path, node());
  else
    node()->destroy();
}
