/*
 * Sends each log line to up to three places: an in-memory capture, stderr and an append-mode file.
 * All of them hang off one shared state object, and Log::Write holds its mutex while it feeds them
 * in that order. The query calls, Contains and Count, read back only what the current capture has
 * stored, so they find nothing when no capture is set.
 */
#include "engine/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <utility>

namespace eng {
namespace {
struct LogState {
  std::mutex mutex;  // lines may come from more than one thread (the window boots the game on one)
  bool echo = true;
  // Not owned: whoever sets a capture must keep it alive until it is replaced or set to null.
  LogCapture* capture = nullptr;
  std::ofstream file;
};
LogState& S() {
  // Built on first use, so logging from another file's static initialiser works too.
  static LogState s;
  return s;
}
const char* Prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
  }
  return "";
}
const std::vector<LogLine>& NoLines() {
  static const std::vector<LogLine> none;
  return none;
}
}  // namespace

void LogCapture::Write(LogLevel level, std::string_view text) {
  lines_.push_back({level, std::string(text)});
  if (lines_.size() > kMaxLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxLines / 2);
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = S();
  const std::lock_guard lock(s.mutex);
  if (s.capture) s.capture->Write(level, text);
  if (s.echo) std::cerr << Prefix(level) << text << '\n';
  // Flushed per line so that the last messages reach the file even if the process then crashes.
  if (s.file.is_open()) s.file << Prefix(level) << text << '\n' << std::flush;
}
void Log::Info(std::string_view t) { Write(LogLevel::Info, t); }
void Log::Warning(std::string_view t) { Write(LogLevel::Warning, t); }
void Log::Error(std::string_view t) { Write(LogLevel::Error, t); }
void Log::SetEchoToStderr(bool echo) {
  const std::lock_guard lock(S().mutex);
  S().echo = echo;
}
void Log::SetFile(const std::string& path) {
  auto& s = S();
  const std::lock_guard lock(s.mutex);
  // Opening a stream that is already open fails, so the old file is closed first. An empty path
  // just ends file output.
  if (s.file.is_open()) s.file.close();
  if (!path.empty()) s.file.open(path, std::ios::app);
}
LogCapture* Log::SetCapture(LogCapture* capture) {
  const std::lock_guard lock(S().mutex);
  // Hands back the previous capture so a caller can restore it later, which lets captures nest.
  return std::exchange(S().capture, capture);
}
const std::vector<LogLine>& Log::Lines() { return S().capture ? S().capture->Lines() : NoLines(); }
void Log::Clear() {
  const std::lock_guard lock(S().mutex);
  if (S().capture) S().capture->Clear();
}
bool Log::Contains(std::string_view fragment, LogLevel level) {
  for (auto& l : Lines())
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}
size_t Log::Count(LogLevel level) {
  size_t n = 0;
  for (auto& l : Lines()) n += l.level == level;
  return n;
}

}  // namespace eng
