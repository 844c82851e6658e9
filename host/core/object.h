#pragma once
// Objects and the weak references that game code keeps across frames.
//
// Every node and component is an Object. An Object owns an anchor that weak references share; when the object is
// really destroyed (at the end of the frame in which destroy() was asked, see Engine), the anchor is cleared and every
// Weak<T> to it reads as absent. A Weak never dangles.

#include <memory>

namespace host {

class Object;

namespace detail {
struct Anchor {
  Object* object = nullptr;
};
}  // namespace detail

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  /// True from destroy() until the end of the frame, when the object goes away.
  bool destroyRequested() const { return m_destroyRequested; }

  /// The anchor weak references share; cleared when the object is destroyed.
  const std::shared_ptr<detail::Anchor>& anchor() const { return m_anchor; }

 protected:
  Object();

 private:
  friend class Engine;
  std::shared_ptr<detail::Anchor> m_anchor;
  bool m_destroyRequested = false;
};

/// A reference that reads as absent (nullptr) once its object is destroyed.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(std::nullptr_t) {}
  Weak(T* object) : m_anchor(object ? static_cast<const Object*>(object)->anchor() : nullptr) {}

  /// The object, or nullptr when it never existed or has been destroyed.
  T* get() const { return m_anchor && m_anchor->object ? static_cast<T*>(m_anchor->object) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  /// True when the object is there and no destroy is pending for it.
  bool live() const {
    T* t = get();
    return t && !static_cast<const Object*>(t)->destroyRequested();
  }
  void reset() { m_anchor.reset(); }

  bool operator==(const Weak& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

 private:
  std::shared_ptr<detail::Anchor> m_anchor;
};

template <class T>
Weak<T> weak(T* object) {
  return Weak<T>(object);
}

}  // namespace host
