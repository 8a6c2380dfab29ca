// Engine log: informational, warning and error lines.
//
// Lines go to stderr (unless silenced), to an optional log file, and to the installed capture, if
// any: a bounded in-memory list that tests install and read back (production installs none).
// Process-wide; safe to use before any engine exists, and from any thread (the capture's lines
// are read by the thread that installed it, once the others are done).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// The in-memory list of lines. Keeps at most kMaxLines; when full, the older half goes.
class LogCapture {
 public:
  static constexpr size_t kMaxLines = 20000;
  void Write(LogLevel level, std::string_view text);
  const std::vector<LogLine>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
};

class Log {
 public:
  static void Info(std::string_view text);     // informational line
  static void Warning(std::string_view text);  // something odd, play goes on
  static void Error(std::string_view text);    // a fault the system survives
  static void Write(LogLevel level, std::string_view text);

  static void SetEchoToStderr(bool echo);        // default: true
  static void SetFile(const std::string& path);  // append every line to this file ("" closes)
  // Installs capture (the caller keeps it alive until it is replaced); returns the one replaced.
  static LogCapture* SetCapture(LogCapture* capture);

  // On the installed capture; with none, nothing is kept: no lines, nothing contained.
  static const std::vector<LogLine>& Lines();  // everything logged since the last Clear
  static void Clear();
  static bool Contains(std::string_view fragment, LogLevel level);  // any line of that level holding fragment
  static size_t Count(LogLevel level);
};

}  // namespace eng
