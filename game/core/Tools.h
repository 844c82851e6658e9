#pragma once
// Small helpers shared by every subsystem.
#include <functional>
#include <vector>

#include "host/core/routine.h"

class Tools {
 public:
  /// A routine for the caller to start on one of its own components: waits `time` seconds of game time, then
  /// calls `action` when given.
  static host::Routine DelayDeal(float time, std::function<void()> action);

  /// Reads a table document (a JSON array of row objects) into rows of T, in document order. Defined with the
  /// row base in game/resources/DataConfigBase.h, which callers include.
  template <class T, class Json>
  static std::vector<T> SerializeData(const Json& jsonData);

  /// Calls `callBack` when it is given.
  template <class F, class... A>
  static void HandleFun(const F& callBack, A&&... args) {
    if (callBack) callBack(std::forward<A>(args)...);
  }
};
