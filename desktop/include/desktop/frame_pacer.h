// Paces a frame loop to a target frame rate. Frames keep to a fixed schedule (one period after
// the previous one was due, so sleeping late now and then does not make the rate drift); after a
// stall longer than a period the schedule starts again from now instead of rushing to catch up.
#pragma once
#include <chrono>
#include <thread>

namespace ringmerge::desktop {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // fps 0 or below: no pacing (Wait returns at once).
  explicit FramePacer(int fps = 0) { SetTarget(fps); }
  void SetTarget(int fps) {
    period_ = fps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps))
                      : Clock::duration::zero();
    next_ = Clock::now() + period_;
  }
  bool paced() const { return period_ > Clock::duration::zero(); }

  // Called once a frame, after its work: returns when the next frame is due.
  void Wait() {
    if (!paced()) return;
    const auto now = Clock::now();
    if (now > next_ + period_) {
      next_ = now + period_;  // a stall: a new schedule from now
      return;
    }
    std::this_thread::sleep_until(next_);
    next_ += period_;
  }

 private:
  Clock::duration period_{};
  Clock::time_point next_{};
};

}  // namespace ringmerge::desktop
