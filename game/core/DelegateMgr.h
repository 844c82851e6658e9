#pragma once
// Named notification slots. Pages add themselves when they open and remove themselves when they close; raisers
// call a slot only when it is not empty, and listeners run in the order they were added.

#include <vector>

#include "game/core/EventCallBack.h"
#include "game/core/GameState.h"
#include "host/core/context.h"

/// An ordered list of listeners of one signature. Removing takes away the last occurrence of that listener.
template <class... Args>
class MulticastSlot {
 public:
  using Callback = EventCallBack<Args...>;
  /// Appends `cb`; returns it so that a lambda's listener can be removed later.
  Callback operator+=(Callback cb) {
    m_items.push_back(cb);
    return cb;
  }
  void operator-=(const Callback& cb) {
    for (size_t i = m_items.size(); i-- > 0;)
      if (m_items[i] == cb) {
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  bool empty() const { return m_items.empty(); }
  size_t size() const { return m_items.size(); }
  void clear() { m_items.clear(); }
  /// Calls every listener (a snapshot: changes made by a listener apply from the next call).
  void operator()(Args... args) const {
    const auto snapshot = m_items;
    for (const auto& cb : snapshot) cb(args...);
  }
  /// Calls the slot when it has listeners.
  void Raise(Args... args) const {
    if (!empty()) (*this)(args...);
  }

 private:
  std::vector<Callback> m_items;
};

class DelegateMgr {
 public:
  using NonePrarm = MulticastSlot<>;
  template <class T>
  using OnePrarm = MulticastSlot<T>;
  template <class T, class U>
  using TwoParam = MulticastSlot<T, U>;
  using GameStateChange = MulticastSlot<GameState>;

  static inline host::PerEngine<GameStateChange> gameStateChange;
  static inline host::PerEngine<NonePrarm> refershGold;
  static inline host::PerEngine<NonePrarm> soundChange;
  static inline host::PerEngine<NonePrarm> strengthchange;
  static inline host::PerEngine<NonePrarm> refershlefttime;
  static inline host::PerEngine<OnePrarm<float>> screenChange;
  static inline host::PerEngine<NonePrarm> flyEnd;

  /// Calls `callBack(t, u)` when a callback is given.
  template <class T, class U, class F>
  static void HandleFun(const F& callBack, T t, U u) {
    if (callBack) callBack(t, u);
  }
};
