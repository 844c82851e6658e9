#pragma once
// Small helpers shared by every subsystem.
#include <functional>

#include "host/core/routine.h"

class Tools {
 public:
  /// A routine for the caller to start on one of its own components: waits `time` seconds of game time, then
  /// calls `action` when given.
  static host::Routine DelayDeal(float time, std::function<void()> action);

  /// Calls `callBack` when it is given.
  template <class F, class... A>
  static void HandleFun(const F& callBack, A&&... args) {
    if (callBack) callBack(std::forward<A>(args)...);
  }
};
