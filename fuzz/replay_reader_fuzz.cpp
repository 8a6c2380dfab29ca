// The replay reader on arbitrary bytes: it never crashes or throws, whatever it accepts keeps its
// bounds (frame steps of 0.1 ms to 1 s, a checkpoint at least every checkpointEvery frames, so a
// small file cannot play for long), and it writes that back into a text it accepts again, record
// for record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ringmerge::app;
  Replay replay;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!ParseReplay(text, replay, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (!IsFrameStep(replay.header.fixedDt)) std::abort();
  long long frames = 0, checked = 0;
  for (const ReplayRecord& r : replay.records) {
    if (r.kind == ReplayRecord::Kind::Frames) {
      if (!IsFrameStep(r.dt)) std::abort();
      frames += r.count;
      if (frames - checked > replay.header.checkpointEvery) std::abort();
    }
    if (r.kind == ReplayRecord::Kind::Check) checked = r.count;
  }
  std::string again = ReplayHeaderLine(replay.header) + "\n";
  for (const ReplayRecord& r : replay.records) again += ReplayRecordLine(r) + "\n";
  Replay second;
  if (!ParseReplay(again, second, error) || second.records.size() != replay.records.size()) std::abort();
  return 0;
}
