#include "engine/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace eng {
namespace {
struct LogState {
  bool echo = true;
  std::vector<LogLine> lines;
  std::ofstream file;
};
LogState& S() {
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
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = S();
  s.lines.push_back({level, std::string(text)});
  if (s.lines.size() > 20000) s.lines.erase(s.lines.begin(), s.lines.begin() + 10000);
  if (s.echo) std::cerr << Prefix(level) << text << '\n';
  if (s.file.is_open()) s.file << Prefix(level) << text << '\n' << std::flush;
}
void Log::Info(std::string_view t) { Write(LogLevel::Info, t); }
void Log::Warning(std::string_view t) { Write(LogLevel::Warning, t); }
void Log::Error(std::string_view t) { Write(LogLevel::Error, t); }
void Log::SetEchoToStderr(bool echo) { S().echo = echo; }
void Log::SetFile(const std::string& path) {
  auto& s = S();
  if (s.file.is_open()) s.file.close();
  if (!path.empty()) s.file.open(path, std::ios::app);
}
const std::vector<LogLine>& Log::Lines() { return S().lines; }
void Log::Clear() { S().lines.clear(); }
bool Log::Contains(std::string_view fragment, LogLevel level) {
  for (auto& l : S().lines)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}
size_t Log::Count(LogLevel level) {
  size_t n = 0;
  for (auto& l : S().lines) n += l.level == level;
  return n;
}

}  // namespace eng
