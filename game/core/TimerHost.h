#pragma once
// The component every timer routine runs on: the level controller registers itself here when it is created.
#include "host/core/component.h"
#include "host/core/object.h"
#include "host/core/context.h"

class TimerHost {
 public:
  /// The live timer host, or nullptr.
  static host::Component* Get() {
    host::Component* c = host().get();
    return c && !c->destroyRequested() ? c : nullptr;
  }
  static void Set(host::Component* c) { host() = host::Weak<host::Component>(c); }

 private:
  static host::Weak<host::Component>& host() {
    static host::PerEngine<host::Weak<host::Component>> h;
    return *h;
  }
};
