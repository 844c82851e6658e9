#pragma once
// The keyed event bus. Each event holds one ordered list of listeners that all share one signature
// (argument list); adds, removals and broadcasts of another signature fail with an EventException whose message
// says what was wrong, and leave the table as it was.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "game/core/EventCallBack.h"
#include "game/core/EventType.h"
#include "host/core/context.h"

/// Raised by the bus on a signature mismatch or a removal with nothing to remove.
class EventException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EventManager {
 public:
  template <class... Args>
  static EventCallBack<Args...> AddListen(EventType eventType, EventCallBack<Args...> callBack) {
    DropExpired(eventType);  // an event whose listeners all went takes any signature again
    AddingListen(eventType, callBack);
    list<Args...>(eventType).push_back(callBack);
    return callBack;
  }

  template <class... Args>
  static void RemoveListen(EventType eventType, EventCallBack<Args...> callBack) {
    RemovingListen(eventType, callBack);
    auto& items = list<Args...>(eventType);
    for (size_t i = items.size(); i-- > 0;)
      if (items[i] == callBack) {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    DropExpired(eventType);
    OnListenRemove(eventType);
  }

  template <class... Args>
  static void BroadCast(EventType eventType, Args... args) {
    auto it = m_EventTable->find(eventType);
    if (it == m_EventTable->end()) return;
    Entry& e = it->second;
    if (e.size() == 0 || e.signature != std::type_index(typeid(Sig<Args...>)))
      throw EventException("广播事件错误：事件" + EventTypeName(eventType) + "对应委托具有不同的类型");
    // Listeners whose object is gone are dropped, before and after (one destroyed meanwhile is skipped, not called).
    DropExpired(eventType);
    if (!m_EventTable->count(eventType)) return;
    // Listeners added or removed by a listener take effect from the next broadcast.
    const std::vector<EventCallBack<Args...>> snapshot = list<Args...>(eventType);
    for (const auto& cb : snapshot) cb(args...);
    DropExpired(eventType);
  }

  template <class... Args>
  static void AddingListen(EventType eventType, const EventCallBack<Args...>&) {
    auto it = m_EventTable->find(eventType);
    if (it == m_EventTable->end()) {
      m_EventTable->emplace(eventType, Entry::make<Args...>());
      return;
    }
    Entry& e = it->second;
    if (e.size() != 0 && e.signature != std::type_index(typeid(Sig<Args...>)))
      throw EventException("尝试为事件" + EventTypeName(eventType) + "添加不同类型的委托，当前事件所对应的委托是" +
                           e.signatureName + "，要添加的委托是" + EventCallBack<Args...>::SignatureName());
    if (e.size() == 0) e = Entry::make<Args...>();
  }

  template <class... Args>
  static void RemovingListen(EventType eventType, const EventCallBack<Args...>&) {
    auto it = m_EventTable->find(eventType);
    const std::string name = EventTypeName(eventType);
    if (it == m_EventTable->end()) throw EventException("移除监听错误：没有事件码" + name);
    Entry& e = it->second;
    if (e.size() == 0) throw EventException("移除监听错误：事件" + name + "没有对应的委托");
    if (e.signature != std::type_index(typeid(Sig<Args...>)))
      throw EventException("移除监听错误：尝试为事件" + name + "移除不同的类型的委托，当前委托类型为" +
                           e.signatureName + "，要移除的对象为" + EventCallBack<Args...>::SignatureName());
  }

  /// Drops the event's entry once its list is empty.
  static void OnListenRemove(EventType eventType);

  /// Drops the event's listeners bound to host objects that have been destroyed, and the entry once it is empty.
  static void DropExpired(EventType eventType);

  /// Number of live listeners of an event (0 when it has no entry).
  static size_t ListenerCount(EventType eventType);
  static bool HasEntry(EventType eventType) {
    DropExpired(eventType);
    return m_EventTable->count(eventType) > 0;
  }
  /// Empties the table; only tests and tools call this (the game keeps listeners for good).
  static void ClearForTests() { m_EventTable->clear(); }

 private:
  template <class... Args>
  struct Sig {};

  struct ListBase {
    virtual ~ListBase() = default;
    virtual size_t size() const = 0;
    virtual void dropExpired() = 0;
  };
  template <class... Args>
  struct List final : ListBase {
    std::vector<EventCallBack<Args...>> items;
    size_t size() const override { return items.size(); }
    void dropExpired() override {
      std::erase_if(items, [](const auto& cb) { return cb.expired(); });
    }
  };

  struct Entry {
    std::type_index signature = typeid(void);
    std::string signatureName;
    std::shared_ptr<ListBase> listeners;
    size_t size() const { return listeners ? listeners->size() : 0; }
    template <class... Args>
    static Entry make() {
      return Entry{typeid(Sig<Args...>), EventCallBack<Args...>::SignatureName(), std::make_shared<List<Args...>>()};
    }
  };

  template <class... Args>
  static std::vector<EventCallBack<Args...>>& list(EventType eventType) {
    return static_cast<List<Args...>&>(*m_EventTable->at(eventType).listeners).items;
  }

  static inline host::PerEngine<std::map<EventType, Entry>> m_EventTable;
};
