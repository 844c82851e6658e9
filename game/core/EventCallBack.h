#pragma once
// Listener callbacks with an identity, so that "remove that callback" means something.
//
// Two EventCallBacks are the same listener when:
//   - both were bound with Bind(object, &Class::member) to the same object and the same member function, or
//   - both are copies of one EventCallBack made from a lambda or std::function (each construction from a
//     callable gets a fresh identity; keep the object AddListen returned to remove it later), or
//   - both wrap the same plain function pointer.
// The signature of a callback is its argument list: EventCallBack<> takes none, EventCallBack<int> one int, etc.
//
// A listener bound to a host object (a node or component) holds it weakly: once the object is destroyed, calling
// the listener does nothing and expired() is true, so lists of listeners can drop it (the event bus does). Bound to
// any other object, the listener keeps a plain pointer and the object must remove it before it goes.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "host/core/component.h"

template <class... Args>
class EventCallBack {
 public:
  EventCallBack() = default;
  EventCallBack(std::nullptr_t) {}
  /// A lambda or std::function: a fresh identity.
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                              !std::is_same_v<std::decay_t<F>, EventCallBack> &&
                                              !std::is_pointer_v<std::decay_t<F>>>>
  EventCallBack(F&& f) : m_fn(std::forward<F>(f)), m_serial(nextSerial()) {}
  /// A plain function: identified by its address.
  EventCallBack(void (*fn)(Args...)) : m_fn(fn), m_object(reinterpret_cast<const void*>(fn)) {}

  /// A member function bound to an object: identified by (object, member).
  template <class O>
  static EventCallBack Bind(O* object, void (O::*member)(Args...)) {
    EventCallBack cb;
    if constexpr (std::is_base_of_v<host::Object, O>) {
      cb.m_fn = [life = host::Weak<O>(object), member](Args... a) {
        if (O* o = life.get()) (o->*member)(a...);
      };
      cb.m_life = object;
      cb.m_watched = object != nullptr;
    } else {
      cb.m_fn = [object, member](Args... a) { (object->*member)(a...); };
    }
    cb.m_object = object;
    static_assert(sizeof(member) <= sizeof(cb.m_member));
    std::memcpy(cb.m_member, &member, sizeof(member));
    return cb;
  }

  explicit operator bool() const { return static_cast<bool>(m_fn); }
  /// Bound to a host object that has been destroyed since: calling it does nothing, and it can go.
  bool expired() const { return m_watched && !m_life; }
  void operator()(Args... args) const {
    if (m_fn) m_fn(args...);
  }
  bool operator==(const EventCallBack& o) const {
    // The weak reference tells a destroyed object from a new one that took its address.
    return m_serial == o.m_serial && m_object == o.m_object && m_life == o.m_life &&
           std::memcmp(m_member, o.m_member, sizeof(m_member)) == 0;
  }

  /// The signature's name as messages show it: "EventCallBack", "EventCallBack<int>", "EventCallBack<int,float>".
  static std::string SignatureName() {
    std::string name = "EventCallBack";
    if constexpr (sizeof...(Args) > 0) {
      name += "<";
      bool first = true;
      ((name += (first ? "" : ","), name += host::demangle(typeid(Args)), first = false), ...);
      name += ">";
    }
    return name;
  }

 private:
  static uint64_t nextSerial() {
    static std::atomic<uint64_t> serial{0};  // apart in every run of the process
    return ++serial;
  }
  std::function<void(Args...)> m_fn;
  uint64_t m_serial = 0;
  const void* m_object = nullptr;
  host::Weak<host::Object> m_life;  // the bound host object, when it is one
  bool m_watched = false;
  alignas(void*) unsigned char m_member[2 * sizeof(void*)] = {};
};
