#pragma once
// Keeps a window's frames at the display's rate when its buffer swap does not wait for the display.
//
// With vsync working, the swap blocks until the display takes the frame, so frames come one display period apart
// and the pacer does nothing. Under a virtual X server, or a driver with vsync off, the swap returns at once and
// the game would run as fast as the CPU allows: spinning a core, and running tests' frames faster than anything
// they wait for. The pacer watches the time between swaps; when a stretch of frames comes clearly faster than the
// period, it starts a frame limiter that stays on: each frame then ends one period after the one before (or at
// once when it is late, without a burst to catch up).
//
//   FramePacer pacer(1.0 / 60);
//   for (;;) { draw(); swap(); pacer.afterSwap(); }

#include <functional>

namespace host::render {

class FramePacer {
 public:
  /// Monotonic seconds; and a sleep until a moment of that clock.
  using Now = std::function<double()>;
  using SleepUntil = std::function<void(double)>;

  /// Frames this many seconds apart at most (the display's period; 1/60 when the display does not say). Without
  /// `now` and `sleepUntil`, the steady clock and a real sleep.
  explicit FramePacer(double period, Now now = {}, SleepUntil sleepUntil = {});

  /// Call right after each buffer swap: measures the frame and, once limiting, waits out the rest of the period.
  void afterSwap();

  /// True once the swap was found not to wait for the display.
  bool limiting() const { return m_limiting; }
  double period() const { return m_period; }

  /// Frames measured before the pacer judges the swap, and the share of the period below which the mean frame of
  /// that stretch counts as unpaced (a driver that queues a few frames ahead still averages near the period).
  static constexpr int kProbeFrames = 30;
  static constexpr double kUnpacedShare = 0.75;

 private:
  double m_period;
  Now m_now;
  SleepUntil m_sleepUntil;
  bool m_limiting = false;
  bool m_started = false;
  double m_probeStart = 0;  // when the current stretch of measured frames began
  int m_probed = 0;         // frames in it
  double m_deadline = 0;    // limiting: when the current frame may end
};

}  // namespace host::render
