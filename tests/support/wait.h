#pragma once
// Waiting in a test for something to happen: run frames (or anything) until a condition holds, bounded by
// wall-clock time that only a hung test reaches, never by a count of frames. A headless engine's frames race ahead
// of a pack read on the worker thread or a transfer on loopback; on a loaded two-core machine they may be slow.
//
//   ASSERT_TRUE(inkway_test::runUntil([&] { engine.runFrame(); }, [&] { return armed(); }));

#include <chrono>
#include <thread>

namespace inkway_test {

/// The bound of every wait: long enough that only a hung test reaches it, on any machine under any load.
inline constexpr std::chrono::seconds kWaitBound{120};

/// Calls `step` until `done()` holds or `bound` has passed; answers done(). Between steps it lets other threads run
/// (the pack worker, a loopback server), so a wait on them does not spin a core.
template <class Step, class Done>
bool runUntil(Step step, Done done, std::chrono::steady_clock::duration bound = kWaitBound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    step();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace inkway_test
