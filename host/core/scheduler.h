#pragma once
// The routine scheduler: one per engine. Owns every running routine's coroutine frame.
// Internal to host/core; game code talks to Component::startRoutine and the waits of routine.h.

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "host/core/object.h"
#include "host/core/routine.h"

namespace host {

struct RoutineRecord {
  std::coroutine_handle<Routine::promise_type> handle;
  size_t slot = 0;  // index in Scheduler::m_records while alive
  uint64_t id = 0;  // start order; routines that wake together resume by id
  Weak<Component> owner;
  bool finished = false;
  bool running = false;        // inside resume()
  bool stopRequested = false;  // stopped while running: ends at its next wait
  int64_t wakeFrame = 0;       // for frame waits
  std::function<bool()> until;
  std::weak_ptr<RoutineRecord> parent;  // resumed when this child ends
  AsyncOp completion;                   // completed when this routine ends
};

class Scheduler {
 public:
  Scheduler() = default;
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Starts `routine` owned by `owner`: runs it now up to its first wait.
  RoutineHandle start(Component* owner, Routine routine);
  /// Stops one routine and destroys its frame.
  void stop(const std::shared_ptr<RoutineRecord>& r);
  /// Stops every routine of `owner`.
  void stopAll(const Component* owner);

  /// Frame step 7: resumes every routine whose wait is over, in start order.
  void resumeDue(int64_t frame, double gameTime, double realTime);

  /// Number of routines alive (running or waiting).
  size_t count() const { return m_records.size(); }

  // Called from awaitables.
  void park(const std::shared_ptr<RoutineRecord>& r, const Wait& w);
  void parkOnChild(const std::shared_ptr<RoutineRecord>& parent, Routine child);
  void parkOnRoutine(const std::shared_ptr<RoutineRecord>& r, const std::shared_ptr<RoutineRecord>& target);
  void wake(const std::shared_ptr<RoutineRecord>& r);

  int64_t frame() const { return m_frame; }
  double gameTime() const { return m_gameTime; }
  double realTime() const { return m_realTime; }
  void setTimes(int64_t frame, double gameTime, double realTime) {
    m_frame = frame;
    m_gameTime = gameTime;
    m_realTime = realTime;
  }

 private:
  struct Timed {
    double at;
    uint64_t id;
    std::weak_ptr<RoutineRecord> record;
    bool operator>(const Timed& o) const { return at != o.at ? at > o.at : id > o.id; }
  };
  using TimerQueue = std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>>;

  std::shared_ptr<RoutineRecord> startRecord(Component* owner, Routine routine);
  void resume(const std::shared_ptr<RoutineRecord>& r);
  void finish(const std::shared_ptr<RoutineRecord>& r);

  std::vector<std::shared_ptr<RoutineRecord>> m_records;  // every live routine (owns frames)
  TimerQueue m_gameTimers, m_realTimers;
  std::vector<std::weak_ptr<RoutineRecord>> m_frameWaits, m_untilWaits, m_ready;
  uint64_t m_nextId = 1;
  int64_t m_frame = 0;
  double m_gameTime = 0, m_realTime = 0;
  bool m_inResume = false;
};

/// The scheduler of the running engine.
Scheduler& scheduler();
/// Makes `s` the scheduler that routines park in (the engine does this; nullptr restores the fallback).
void setCurrentScheduler(Scheduler* s);

}  // namespace host
