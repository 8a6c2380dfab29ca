// What the harnesses share: a quiet log and a private folder for the process.
#pragma once
#include <unistd.h>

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
    const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    auto d = base / ("ringmerge-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(Folder(), e);
    });
    return d;
  }();
  return dir;
}

}  // namespace fuzz_support
