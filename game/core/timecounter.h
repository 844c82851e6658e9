#pragma once
// timecounter: calls a callback once after a delay, or repeatedly at an interval (optionally a fixed number of
// times, then an end callback), counting real or game time. Its routines run on the level controller (TimerHost),
// whoever made the timer: they end, without calling anything pending, if the level controller goes away, and a
// timer started while no level controller is alive never runs. A running routine keeps its timer alive.

#include <functional>
#include <memory>

#include "host/core/routine.h"

using Action = std::function<void()>;

class timecounter : public std::enable_shared_from_this<timecounter> {
 public:
  timecounter(float loopwaittime, int alllooptime, Action fcallback, Action callbackend, bool isfristcall,
              bool isEffByTimes);
  static std::shared_ptr<timecounter> Make(float loopwaittime, int alllooptime, Action fcallback, Action callbackend,
                                           bool isfristcall, bool isEffByTimes) {
    return std::make_shared<timecounter>(loopwaittime, alllooptime, std::move(fcallback), std::move(callbackend),
                                         isfristcall, isEffByTimes);
  }

  /// Stores the arguments as the constructor does and clears isstoped, so a stopped timer can be armed again.
  void setinfo(float loopwaittime, int alllooptime, Action fcallback, Action callbackend, bool isfristcall,
               bool isEffByTimes);
  /// Starts the once-routine on the level controller (nothing when none is alive).
  void callonce();
  /// Starts the repeating routine on the level controller (nothing when none is alive).
  void startgo();
  /// Stops both routines; pending callbacks and the end callback are not called.
  void stopcour();

  float loopdotime = 0;     // seconds: the once-delay or the interval; 0 or less means one frame
  int looptime = 0;         // ticks after which a repeating timer ends; 0: never by count
  int nowhavelooptime = 0;  // ticks so far, raised before each call
  Action frcallback;        // each tick
  Action callback;          // end of a counted repeating timer
  bool isfristcal = false;  // repeating: true calls at once, false waits one interval first
  bool isstoped = false;
  bool isEffByTime = false;  // true: game time; false: real time
  host::RoutineHandle startfunc;
  host::RoutineHandle startfunconce;

 private:
  host::Wait waitInterval() const;
  static host::Routine onceRoutine(std::shared_ptr<timecounter> self);
  static host::Routine repeatRoutine(std::shared_ptr<timecounter> self);
};
