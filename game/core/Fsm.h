#pragma once
// A small state holder with callbacks around each change.
#include <functional>

template <class T>
class Fsm {
 public:
  using StateFun = std::function<void(T)>;

  /// Enters `s` unless stopped or already there: closeStateFun(new state), store, changeStateEndFun(new state).
  void changeState(T s) {
    if (isStop || s == state) return;
    if (closeStateFun) closeStateFun(s);
    state = s;
    if (changeStateEndFun) changeStateEndFun(s);
  }
  void exeState() {
    if (exeStateFun) exeStateFun(state);
  }
  T getState() const { return state; }
  /// Freezes the state for good.
  void StopFsm() { isStop = true; }
  void setChangeStateEndFun(StateFun f) { changeStateEndFun = std::move(f); }
  void setExeStateFun(StateFun f) { exeStateFun = std::move(f); }
  void setCloseStateFun(StateFun f) { closeStateFun = std::move(f); }

  T state{};
  StateFun changeStateEndFun;
  StateFun exeStateFun;
  StateFun closeStateFun;
  bool isStop = false;
};
