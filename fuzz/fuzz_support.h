// What the harnesses share: a quiet log and a private folder for the process.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/log.h"

namespace fuzz_support {

// Log lines are kept in memory until cleared: drop them after every input.
inline void QuietLog() {
  eng::Log::SetEchoToStderr(false);
  eng::Log::Clear();
}

// A folder of this process's own, in memory where the machine has /dev/shm (the store syncs every
// save to disk, which would otherwise set the pace).
inline const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                    : std::filesystem::temp_directory_path();
    // libFuzzer leaves by _Exit, so nothing runs at exit: folders of processes gone are removed
    // by the next harness that starts (fork mode starts many).
    const std::string prefix = "ringmerge-fuzz-";
    for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        std::filesystem::remove_all(e.path(), ec);
    }
    auto d = base / (prefix + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace fuzz_support
