#pragma once
// State of one run, kept by its engine instead of the process: the game's singletons, its event table and notice
// slots, the run's options, the data directory and the preferences. Engines on different threads of one process (the
// level checker's trials) each see their own; two engines one after the other on one thread see a fresh one each
// when their program gives each its own context (inkway's Application does).
//
//   static host::PerEngine<std::string> token;   // a static that is one value per engine
//   token = "abc";                               // the current engine's value
//   if (token->empty()) ...                      // -> and * reach the value; it converts to T& too
//
// A lookup goes to the context of the current ContextScope, else of the current engine (per thread), else the
// thread's own context (tools and tests that run without an engine, or with an engine that was given none).
// A value is made on its first lookup in a context, from the initial value its PerEngine was declared with.

#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace host {

class Context {
 public:
  Context() = default;
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  /// The context lookups on this thread go to (see above).
  static Context& current();
  /// The thread's own context: engines built without one share it.
  static std::shared_ptr<Context> threadContext();

  /// The value in slot `index`, made by `make` on its first lookup here.
  template <class T>
  T& slot(size_t index, const std::function<T*()>& make) {
    if (index < m_slots.size() && m_slots[index].value) return *static_cast<T*>(m_slots[index].value);
    T* made = make();  // may look up other slots first
    fill(index, made, [](void* p) { delete static_cast<T*>(p); });
    return *made;
  }

  /// Destroys every value, the last made first (a destructor may still read the values made before it).
  void clear();

 private:
  struct Slot {
    void* value = nullptr;
    void (*destroy)(void*) = nullptr;
  };
  void fill(size_t index, void* value, void (*destroy)(void*));
  std::vector<Slot> m_slots;   // by slot index
  std::vector<size_t> m_made;  // slot indices in the order their values were made
};

/// Makes `context` current on this thread for the scope's lifetime (an application building its systems before its
/// engine exists).
class ContextScope {
 public:
  explicit ContextScope(Context& context);
  ~ContextScope();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  Context* m_previous;
};

namespace detail {
size_t nextContextSlot();
}

/// A static whose value is one per engine (see above). Declare it where the static was; it cannot be copied.
template <class T>
class PerEngine {
 public:
  PerEngine()
    requires std::default_initializable<T>
      : m_index(detail::nextContextSlot()), m_make([] { return new T(); }) {}
  /// Each context's value starts as a copy of `initial`.
  template <class U>
    requires(std::constructible_from<T, U &&> && std::copy_constructible<T> && !std::same_as<std::decay_t<U>, PerEngine>)
  PerEngine(U&& initial)  // NOLINT: reads as the static's initial value
      : m_index(detail::nextContextSlot()),
        m_make([v = T(std::forward<U>(initial))] { return new T(v); }) {}
  PerEngine(const PerEngine&) = delete;
  PerEngine& operator=(const PerEngine&) = delete;

  /// The current engine's value.
  T& value() const { return Context::current().slot<T>(m_index, m_make); }
  operator T&() const { return value(); }  // NOLINT: stands for the value
  T* operator->() const { return &value(); }
  T& operator*() const { return value(); }
  template <class U>
    requires std::assignable_from<T&, U &&>
  PerEngine& operator=(U&& v) {
    value() = std::forward<U>(v);
    return *this;
  }
  template <class U>
    requires requires(T& t, U&& u) { t += std::forward<U>(u); }
  decltype(auto) operator+=(U&& v) {
    return value() += std::forward<U>(v);
  }
  template <class U>
    requires requires(T& t, U&& u) { t -= std::forward<U>(u); }
  decltype(auto) operator-=(U&& v) {
    return value() -= std::forward<U>(v);
  }
  template <class K>
  decltype(auto) operator[](K&& key) const {
    return value()[std::forward<K>(key)];
  }
  template <class... A>
  decltype(auto) operator()(A&&... args) const {
    return value()(std::forward<A>(args)...);
  }
  explicit operator bool() const
    requires(!std::same_as<T, bool> && std::is_constructible_v<bool, T &>)
  {
    return static_cast<bool>(value());
  }
  template <class U>
    requires std::equality_comparable_with<const T&, const U&>
  bool operator==(const U& other) const {
    return value() == other;
  }
  /// The value's own get() (a Weak's object, a unique_ptr's pointer), so such statics read as they did.
  auto get() const
    requires requires(T& t) { t.get(); }
  {
    return value().get();
  }

 private:
  size_t m_index;
  std::function<T*()> m_make;
};

}  // namespace host
