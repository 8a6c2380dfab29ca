// The replay reader on arbitrary bytes: it never crashes or throws, and whatever it accepts it
// writes back into a text it accepts again, record for record.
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
  std::string again = ReplayHeaderLine(replay.header) + "\n";
  for (const ReplayRecord& r : replay.records) again += ReplayRecordLine(r) + "\n";
  Replay second;
  if (!ParseReplay(again, second, error) || second.records.size() != replay.records.size()) std::abort();
  return 0;
}
