#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <random>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/check.h"

namespace testing_support {
namespace {
// A test binary run by hand rather than under CTest's launcher (support/fresh_home.sh) keeps off
// the user's folders all the same: it points HOME, the XDG folders and TMPDIR into a fresh folder
// of its own, which the processes it starts inherit, and removes it at exit. Under the launcher,
// or started by another test, RINGMERGE_TEST_HOME names the folders already in place.
struct OwnHome {
  std::filesystem::path base;
  OwnHome() {
    if (std::getenv("RINGMERGE_TEST_HOME")) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/ringmerge-test-home-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    base = pattern;
    const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                           {"XDG_DATA_HOME", "data"},
                                                           {"XDG_STATE_HOME", "state"},
                                                           {"XDG_CONFIG_HOME", "config"},
                                                           {"XDG_CACHE_HOME", "cache"},
                                                           {"TMPDIR", "tmp"}};
    for (const auto& [variable, folder] : folders) {
      std::error_code ec;
      std::filesystem::create_directories(base / folder, ec);
      ::setenv(variable, (base / folder).c_str(), 1);
    }
    ::setenv("RINGMERGE_TEST_HOME", base.c_str(), 1);
  }
  ~OwnHome() {
    std::error_code ec;
    if (!base.empty()) std::filesystem::remove_all(base, ec);
  }
} ownHome;

struct Installed {
  eng::LogCapture capture;
  Installed() {
    eng::Log::SetCapture(&capture);
    eng::SetAssertHook([](const eng::AssertFailure& f) { throw AssertionFailed(std::string(f.what)); });
  }
  ~Installed() {
    // Unhooked here because capture, a member, is destroyed right after this body.
    eng::Log::SetCapture(nullptr);
    eng::SetAssertHook({});
  }
} installed;
}  // namespace

std::filesystem::path MakeTempDir(const std::string& tag) {
  auto base = std::filesystem::temp_directory_path() / ("ringmerge-test-" + tag + "-" + std::to_string(::getpid()) +
                                                        "-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(base);
  return base;
}

TempDir::~TempDir() {
  // With an error_code, a failed removal doesn't throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(*this, ec);
}

EngineFixture::EngineFixture() : engine_(std::make_unique<eng::Engine>()), dir_(MakeTempDir("engine")) {
  eng::Log::SetEchoToStderr(false);
  eng::Log::Clear();
}

EngineFixture::~EngineFixture() {
  // The engine goes first, so it is gone before its folder is deleted.
  engine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void EngineFixture::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) engine_->Step(dt);
}

// The 1e-4 absorbs float rounding: 1 s at 1/60 may divide to just over 60, which ceil alone would
// make 61 frames.
void EngineFixture::Seconds(float s, float dt) { Frames(static_cast<int>(std::ceil(s / dt - 1e-4)), dt); }

std::string Shell(const std::string& command, int* code) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buf[65536];
  size_t n;
  while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // A failed popen takes the same -1 path as a failed pclose.
  const int status = p ? pclose(p) : -1;
  if (code) *code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

}  // namespace testing_support
