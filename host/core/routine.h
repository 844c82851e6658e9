#pragma once
// Routines: C++20 coroutines started on a component and resumed by the frame loop.
//
//   host::Routine blink(Node* n) {
//     for (;;) { n->setActive(!n->activeSelf()); co_await host::waitSeconds(0.5f); }
//   }
//   component->startRoutine(blink(node));
//
// A routine runs synchronously from startRoutine() up to its first wait. After that it is resumed in frame step 7
// (see engine.h), routines whose wait ended in the same frame in the order they were started. It ends when its body
// returns, when it is stopped, when its component is destroyed or when the component's node becomes inactive; an
// ended routine's frame is destroyed at once, so locals are released.
//
// Waits: waitFrame(), waitFrames(n), waitSeconds(s) (game time), waitRealSeconds(s) (real time), waitUntil(pred),
// and co_await of an AsyncOp (HTTP request, pack load, scene load ...), of a RoutineHandle, or of another Routine
// (started as a child on the same component). Timed waits sit in a timer queue per time base and cost nothing per
// frame while they sleep; waitUntil polls its predicate once per frame.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>  // the browser build's library (host/core/web_compat.h names it in std)
#endif
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace host {

class Component;
class Scheduler;
struct RoutineRecord;

/// Completion of an asynchronous operation that routines can await. Completing twice is harmless.
class AsyncState {
 public:
  bool done() const { return m_done; }
  /// Marks the operation done and wakes every awaiting routine (resumed in the next routine step).
  void complete();

 private:
  friend class Scheduler;
  bool m_done = false;
  std::vector<std::weak_ptr<RoutineRecord>> m_waiters;
};

/// A handle that asynchronous operations return; routines `co_await` it.
using AsyncOp = std::shared_ptr<AsyncState>;
inline AsyncOp makeAsyncOp() { return std::make_shared<AsyncState>(); }

enum class WaitKind { None, Frames, GameSeconds, RealSeconds, Until, Async };

/// The coroutine type of every routine.
class Routine {
 public:
  struct promise_type {
    std::weak_ptr<RoutineRecord> record;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = {}; }
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();

  /// Takes the coroutine out of this object (the scheduler then owns it).
  Handle release() {
    Handle h = m_handle;
    m_handle = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(m_handle); }

  // Awaiting a Routine starts it as a child on the awaiting routine's component and waits for it to end.
  bool await_ready() const noexcept { return !m_handle; }
  void await_suspend(std::coroutine_handle<promise_type> parent);
  void await_resume() const noexcept {}

 private:
  explicit Routine(Handle h) : m_handle(h) {}
  Handle m_handle;
};

/// Refers to a started routine; reads as not running once it has ended or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineRecord> r) : m_record(std::move(r)) {}
  bool running() const;
  /// Stops the routine (its frame is destroyed; nothing after its current wait runs).
  void stop();
  explicit operator bool() const { return running(); }

  bool await_ready() const noexcept { return !running(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}

 private:
  std::weak_ptr<RoutineRecord> m_record;
};

/// One pending wait. Awaiting it parks the routine in the scheduler.
struct Wait {
  WaitKind kind = WaitKind::None;
  double amount = 0;  // frames or seconds
  std::function<bool()> until;
  AsyncOp op;

  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

inline Wait waitFrame() { return Wait{WaitKind::Frames, 1, {}, {}}; }
inline Wait waitFrames(int n) { return Wait{WaitKind::Frames, static_cast<double>(n), {}, {}}; }
/// Seconds of game time (stands still while the time scale is 0).
inline Wait waitSeconds(double s) { return Wait{WaitKind::GameSeconds, s, {}, {}}; }
/// Seconds of real time (unaffected by the time scale).
inline Wait waitRealSeconds(double s) { return Wait{WaitKind::RealSeconds, s, {}, {}}; }
/// Resumes in the first routine step in which `pred` returns true.
inline Wait waitUntil(std::function<bool()> pred) { return Wait{WaitKind::Until, 0, std::move(pred), {}}; }
inline Wait waitFor(AsyncOp op) { return Wait{WaitKind::Async, 0, {}, std::move(op)}; }

/// Lets `co_await op;` work directly on an AsyncOp.
inline Wait operator co_await(AsyncOp op) { return waitFor(std::move(op)); }

}  // namespace host
