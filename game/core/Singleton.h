#pragma once
// The two ways of reaching a manager.
//
// Singleton<T>: a plain manager created on first use; its Init() runs once, inside that first Instance() call,
// so Init() must not ask for the same singleton again. It lives as long as the run: one per engine (host::PerEngine),
// so engines on threads of one process each have their own.
//
// ComponentSingleton<T>: a manager that lives on a scene node. It registers itself in its created hook; Instance()
// never creates one and reads absent once the registered component has been destroyed.

#include <memory>
#include <string>

#include "host/core/component.h"
#include "host/core/context.h"
#include "host/core/log.h"

class ISingleton {
 public:
  virtual ~ISingleton() = default;
  /// Runs once, right after the singleton is created.
  virtual void Init() = 0;
};

template <class T>
class Singleton : public ISingleton {
 public:
  /// The one instance, created (and initialised) on first use.
  static T* Instance() {
    std::unique_ptr<T>& made = *instance;
    if (!made) {
      made = std::make_unique<T>();
      made->Init();
    }
    return made.get();
  }

 protected:
  static inline host::PerEngine<std::unique_ptr<T>> instance;
};

template <class T>
class ComponentSingleton : public host::Component {
 public:
  /// The registered component, or nullptr when none is alive.
  static T* Instance() { return instance.get(); }

  /// Registers this component, unless a live one already is. Subclasses that extend it call this first.
  void onCreated() override {
    if (instance) {
      host::logError("Get a second instance of this class" + className());
      return;
    }
    instance = host::Weak<T>(static_cast<T*>(this));
  }

  /// Destroys the registered component if it is still alive (also when this is an unregistered duplicate).
  void onDestroyed() override {
    if (T* registered = instance.get(); registered && registered != this) registered->destroy();
  }

 protected:
  static inline host::PerEngine<host::Weak<T>> instance;
};
