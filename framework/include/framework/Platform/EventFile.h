// The simulated services' output: one JSON object per line in "analytics.jsonl" inside the data
// folder (eng::KvStore::DataDir()). Each line is written and flushed on its own, so a run that
// stops at any moment leaves only whole lines.
#pragma once
#include <string>

namespace Orvane::Platform {

class EventFile {
 public:
  static constexpr const char* FileName = "analytics.jsonl";

  static std::string Path();                        // data folder + "/analytics.jsonl"
  static bool AppendLine(const std::string& json);  // false (with an error line) when it cannot be written
};

}  // namespace Orvane::Platform
