// Shared fixtures for the test suites.
#pragma once
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"

namespace testing_support {

// Every test binary captures the log (Log::Lines, Contains, Count read it) and installs an assert
// hook that throws this: a broken engine invariant fails the case instead of ending the process.
struct AssertionFailed : std::logic_error {
  using std::logic_error::logic_error;
};

// A fresh engine with a fixed 60 Hz frame, and a private temporary folder.
class EngineFixture {
 public:
  EngineFixture();
  ~EngineFixture();
  eng::Engine& engine() { return *engine_; }
  void Frames(int n, float dt = 1.f / 60.f);
  void Seconds(float s, float dt = 1.f / 60.f);  // frames until s seconds have passed
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::unique_ptr<eng::Engine> engine_;
  std::filesystem::path dir_;
};

std::filesystem::path MakeTempDir(const std::string& tag);

// A fresh temporary folder (MakeTempDir) that is removed with everything in it when this dies:
// a test's or a fixture's own folder, used as the path it is.
class TempDir : public std::filesystem::path {
 public:
  explicit TempDir(const std::string& tag) : std::filesystem::path(MakeTempDir(tag)) {}
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// While alive, no file may grow past its present size: the next WAL append fails as on a full
// disk (and, unlike a full disk, this holds for root too).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(const std::string& file) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit low = old_;
    low.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(file));
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    active_ = setrlimit(RLIMIT_FSIZE, &low) == 0;
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool active() const { return active_; }
  void Lift() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
    active_ = false;
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
  bool active_ = false;
};

// Runs command through the shell and returns what it wrote to standard output; *code (when
// given) receives its exit code, or -1 when it did not exit normally.
std::string Shell(const std::string& command, int* code = nullptr);

}  // namespace testing_support
