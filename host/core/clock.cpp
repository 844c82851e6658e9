#include "host/core/clock.h"

#include "host/core/engine.h"

namespace host {

double SystemClock::realSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

FileTime SystemClock::fileTime() const {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return kUnixEpochFileTime + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

SimulatedClock::SimulatedClock(double step) : m_step(step), m_fileTimeStart(SystemClock().fileTime()) {}

FileTime fileTimeNow() {
  if (Engine* e = Engine::current()) return e->clock().fileTime();
  return SystemClock().fileTime();
}

}  // namespace host
