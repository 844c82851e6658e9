#pragma once
// Clocks. The engine reads real time and the wall clock only through a Clock, so tests and headless runs can
// inject one: SimulatedClock advances a fixed step every frame and makes runs deterministic.

#include <chrono>
#include <cstdint>

namespace host {

/// 100-nanosecond intervals since 1601-01-01 00:00 UTC.
using FileTime = int64_t;
/// FileTime of 1970-01-01 00:00 UTC.
constexpr FileTime kUnixEpochFileTime = 116444736000000000LL;
constexpr FileTime kFileTimePerSecond = 10000000LL;

class Clock {
 public:
  virtual ~Clock() = default;
  /// Monotonic real seconds since the clock was made.
  virtual double realSeconds() const = 0;
  /// The wall clock as a file time.
  virtual FileTime fileTime() const = 0;
  /// Called by the engine at the start of every frame.
  virtual void beginFrame() {}
};

/// The machine's clocks: steady for real time, the system clock for file time.
class SystemClock final : public Clock {
 public:
  SystemClock() : m_start(std::chrono::steady_clock::now()) {}
  double realSeconds() const override;
  FileTime fileTime() const override;

 private:
  std::chrono::steady_clock::time_point m_start;
};

/// A clock that moves only when told: by `step` seconds at every frame start, or by advance().
class SimulatedClock final : public Clock {
 public:
  /// `step`: simulated seconds per frame (default 1/60). The file time starts at the machine's wall clock.
  explicit SimulatedClock(double step = 1.0 / 60.0);
  double realSeconds() const override { return m_seconds; }
  FileTime fileTime() const override { return m_fileTimeStart + static_cast<FileTime>(m_seconds * kFileTimePerSecond); }
  void beginFrame() override { m_seconds += m_step; }

  void advance(double seconds) { m_seconds += seconds; }
  void setStep(double step) { m_step = step; }
  double step() const { return m_step; }
  /// Sets the wall clock's current reading (real seconds are unchanged).
  void setFileTime(FileTime now) { m_fileTimeStart = now - static_cast<FileTime>(m_seconds * kFileTimePerSecond); }

 private:
  double m_step;
  double m_seconds = 0;
  FileTime m_fileTimeStart;
};

/// The wall clock now as a file time, from the running engine's clock (the system clock when no engine runs).
FileTime fileTimeNow();

}  // namespace host
