#include "host/render/frame_pacer.h"

#include <chrono>
#include <thread>

namespace host::render {

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepUntilSteady(double seconds) {
  const auto at = std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
  std::this_thread::sleep_until(at);
}

}  // namespace

FramePacer::FramePacer(double period, Now now, SleepUntil sleepUntil)
    : m_period(period > 0 ? period : 1.0 / 60),
      m_now(now ? std::move(now) : Now(steadySeconds)),
      m_sleepUntil(sleepUntil ? std::move(sleepUntil) : SleepUntil(sleepUntilSteady)) {}

void FramePacer::afterSwap() {
  const double now = m_now();
  if (m_limiting) {
    m_deadline += m_period;
    if (now < m_deadline)
      m_sleepUntil(m_deadline);
    else
      m_deadline = now;  // late: this frame ends now, the next one period from here
    return;
  }
  if (!m_started) {
    m_started = true;
    m_probeStart = now;
    return;
  }
  if (++m_probed < kProbeFrames) return;
  // A stretch measured: its mean frame against the period. A paced swap keeps measuring (the display may change).
  const double mean = (now - m_probeStart) / m_probed;
  m_probeStart = now;
  m_probed = 0;
  if (mean < kUnpacedShare * m_period) {
    m_limiting = true;
    m_deadline = now;
  }
}

}  // namespace host::render
