// The window's frame pacing: a frame loop paced to 60 frames a second with a given amount of
// work per frame. Each iteration is one frame; the counters give the achieved rate and how far
// the frame intervals stray from the target period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "desktop/frame_pacer.h"

namespace {

using Clock = std::chrono::steady_clock;

void Work(std::chrono::microseconds d) {
  const auto until = Clock::now() + d;
  while (Clock::now() < until) benchmark::ClobberMemory();
}

// Argument: microseconds of work per frame.
void BM_FramePacer_60Fps(benchmark::State& state) {
  const auto work = std::chrono::microseconds(state.range(0));
  ringmerge::desktop::FramePacer pacer(60);
  std::vector<double> intervals;
  intervals.reserve(1024);
  auto last = Clock::now();
  for (auto _ : state) {
    Work(work);
    pacer.Wait();
    const auto now = Clock::now();
    intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  if (intervals.size() < 3) return;
  intervals.erase(intervals.begin());  // the first frame starts from the pacer's creation
  double sum = 0, worst = 0;
  for (double ms : intervals) {
    sum += ms;
    worst = std::max(worst, std::fabs(ms - 1000.0 / 60.0));
  }
  std::sort(intervals.begin(), intervals.end());
  state.counters["fps"] = 1000.0 * static_cast<double>(intervals.size()) / sum;
  state.counters["median_ms"] = intervals[intervals.size() / 2];
  state.counters["p99_ms"] = intervals[intervals.size() * 99 / 100];
  state.counters["worst_off_ms"] = worst;
}
BENCHMARK(BM_FramePacer_60Fps)
    ->Arg(0)
    ->Arg(5000)
    ->Arg(12000)
    ->Iterations(240)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
