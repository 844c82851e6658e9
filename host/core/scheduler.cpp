#include "host/core/scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "host/core/component.h"
#include "host/core/log.h"

namespace host {
namespace {
// Timed waits fire when the clock is within this of their moment: sums of 1/60 s steps never land exactly.
constexpr double kTimeSlack = 1e-7;
thread_local Scheduler* g_scheduler = nullptr;

}  // namespace

// ---- AsyncState ----------------------------------------------------------------------------------------------

void AsyncState::complete() {
  if (m_done) return;
  m_done = true;
  auto waiters = std::move(m_waiters);
  m_waiters.clear();
  for (auto& w : waiters)
    if (auto r = w.lock()) scheduler().wake(r);
}

// ---- Routine ----------------------------------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    logError(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    logError("routine ended by an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (m_handle) m_handle.destroy();
    m_handle = o.m_handle;
    o.m_handle = {};
  }
  return *this;
}

Routine::~Routine() {
  if (m_handle) m_handle.destroy();
}

void Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
  if (auto r = parent.promise().record.lock()) scheduler().parkOnChild(r, std::move(*this));
}

bool RoutineHandle::running() const {
  auto r = m_record.lock();
  return r && !r->finished;
}

void RoutineHandle::stop() {
  if (auto r = m_record.lock()) scheduler().stop(r);
}

void RoutineHandle::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  auto self = h.promise().record.lock();
  auto target = m_record.lock();
  if (self && target) scheduler().parkOnRoutine(self, target);
}

bool Wait::await_ready() const noexcept {
  switch (kind) {
    case WaitKind::Async:
      return !op || op->done();
    case WaitKind::Until:
      return !until || until();
    default:
      return false;
  }
}

void Wait::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  if (auto r = h.promise().record.lock()) scheduler().park(r, *this);
}

// ---- Scheduler --------------------------------------------------------------------------------------------------

Scheduler& scheduler() {
  thread_local Scheduler fallback;  // used only when no engine exists (plain unit tests of routines)
  return g_scheduler ? *g_scheduler : fallback;
}

void setCurrentScheduler(Scheduler* s) { g_scheduler = s; }

Scheduler::~Scheduler() {
  auto records = std::move(m_records);
  for (auto& r : records) {
    r->finished = true;
    if (r->handle) r->handle.destroy();
    r->handle = {};
  }
}

RoutineHandle Scheduler::start(Component* owner, Routine routine) {
  auto r = startRecord(owner, std::move(routine));
  return r ? RoutineHandle(r) : RoutineHandle();
}

std::shared_ptr<RoutineRecord> Scheduler::startRecord(Component* owner, Routine routine) {
  if (!routine.valid()) return nullptr;
  auto r = std::make_shared<RoutineRecord>();
  r->handle = routine.release();
  r->id = m_nextId++;
  r->owner = owner;
  r->completion = makeAsyncOp();
  r->handle.promise().record = r;
  r->slot = m_records.size();
  m_records.push_back(r);
  if (owner) {
    // A long-lived owner (the timer host, the loader) starts routines all game long: the weak entries of those that
    // have ended would otherwise keep their records' memory for good. Pruned whenever the list has doubled.
    auto& list = owner->m_routines;
    if (list.size() >= owner->m_routinesPruneAt) {
      std::erase_if(list, [](const std::weak_ptr<RoutineRecord>& w) {
        auto live = w.lock();
        return !live || live->finished;
      });
      owner->m_routinesPruneAt = std::max<size_t>(16, 2 * list.size());
    }
    list.push_back(r);
  }
  resume(r);
  return r;
}

void Scheduler::resume(const std::shared_ptr<RoutineRecord>& r) {
  if (r->finished || !r->handle) return;
  r->running = true;
  r->handle.resume();
  r->running = false;
  if (r->handle.done() || r->stopRequested) finish(r);
}

void Scheduler::finish(const std::shared_ptr<RoutineRecord>& r) {
  if (r->finished) return;
  r->finished = true;
  if (r->slot < m_records.size() && m_records[r->slot] == r) {
    m_records[r->slot] = std::move(m_records.back());
    m_records[r->slot]->slot = r->slot;
    m_records.pop_back();
  }
  if (r->handle) r->handle.destroy();
  r->handle = {};
  r->until = {};
  r->completion->complete();
}

void Scheduler::stop(const std::shared_ptr<RoutineRecord>& r) {
  if (r->finished) return;
  if (r->running) {
    r->stopRequested = true;  // a routine stopping itself ends at its next wait
    return;
  }
  finish(r);
}

void Scheduler::stopAll(const Component* owner) {
  if (!owner) return;
  auto list = owner->m_routines;
  for (auto& w : list)
    if (auto r = w.lock()) stop(r);
}

void Scheduler::park(const std::shared_ptr<RoutineRecord>& r, const Wait& w) {
  switch (w.kind) {
    case WaitKind::Frames:
      r->wakeFrame = m_frame + std::max<int64_t>(1, static_cast<int64_t>(w.amount));
      m_frameWaits.push_back(r);
      break;
    case WaitKind::GameSeconds:
      m_gameTimers.push({m_gameTime + w.amount, r->id, r});
      break;
    case WaitKind::RealSeconds:
      m_realTimers.push({m_realTime + w.amount, r->id, r});
      break;
    case WaitKind::Until:
      r->until = w.until;
      m_untilWaits.push_back(r);
      break;
    case WaitKind::Async:
      if (w.op) w.op->m_waiters.push_back(r);
      break;
    case WaitKind::None:
      m_ready.push_back(r);
      break;
  }
}

void Scheduler::parkOnChild(const std::shared_ptr<RoutineRecord>& parent, Routine child) {
  auto rec = startRecord(parent->owner.get(), std::move(child));
  if (!rec || rec->completion->done())
    m_ready.push_back(parent);  // the child ended inside its first run
  else
    parkOnRoutine(parent, rec);
}

void Scheduler::parkOnRoutine(const std::shared_ptr<RoutineRecord>& r, const std::shared_ptr<RoutineRecord>& target) {
  Wait w;
  w.kind = WaitKind::Async;
  w.op = target->completion;
  if (w.op->done())
    m_ready.push_back(r);
  else
    park(r, w);
}

void Scheduler::wake(const std::shared_ptr<RoutineRecord>& r) { m_ready.push_back(r); }

void Scheduler::resumeDue(int64_t frame, double gameTime, double realTime) {
  setTimes(frame, gameTime, realTime);
  std::vector<std::shared_ptr<RoutineRecord>> due;
  auto take = [&](const std::weak_ptr<RoutineRecord>& w) {
    if (auto r = w.lock(); r && !r->finished) due.push_back(std::move(r));
  };
  for (TimerQueue* q : {&m_gameTimers, &m_realTimers}) {
    const double now = (q == &m_gameTimers ? gameTime : realTime) + kTimeSlack;
    while (!q->empty() && q->top().at <= now) {
      take(q->top().record);
      q->pop();
    }
  }
  size_t keep = 0;
  for (auto& w : m_frameWaits) {
    auto r = w.lock();
    if (!r || r->finished) continue;
    if (r->wakeFrame <= frame)
      due.push_back(r);
    else
      m_frameWaits[keep++] = w;
  }
  m_frameWaits.resize(keep);
  keep = 0;
  for (size_t i = 0; i < m_untilWaits.size(); ++i) {
    auto r = m_untilWaits[i].lock();
    if (!r || r->finished) continue;
    // The predicate runs as part of its routine: one that stops the routine (by destroying its component at once,
    // say) does not free itself or the routine's frame while it runs; the routine ends when it returns.
    r->running = true;
    const bool ready = r->until && r->until();
    r->running = false;
    if (r->stopRequested) {
      finish(r);
    } else if (ready) {
      r->until = {};
      due.push_back(r);
    } else {
      m_untilWaits[keep++] = m_untilWaits[i];
    }
  }
  m_untilWaits.resize(keep);
  for (auto& w : m_ready) take(w);
  m_ready.clear();

  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
  due.erase(std::unique(due.begin(), due.end()), due.end());
  for (auto& r : due) resume(r);
}

}  // namespace host
