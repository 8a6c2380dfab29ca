/*
 * Stands in for the device: it reports memory and platform, remembers resolution and quality
 * settings, and opens links. A link passes through OpenURL, which records it, stops there unless
 * launching is switched on, checks its form, and hands it to the injected launcher or to
 * SpawnXdgOpen. That last step asks the browser page under Emscripten and starts a separate
 * process elsewhere, whose id is kept until a later launch collects it.
 */
#include "framework/Platform/DeviceService.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/log.h"

extern char** environ;

namespace Orvane::Platform {
namespace {
RuntimePlatform CompiledPlatform() {
#if defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(__APPLE__)
  return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#else
  // Any other target lands here, the Emscripten build included.
  return RuntimePlatform::LinuxPlayer;
#endif
}
int MachineMemoryMb() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  // The product is formed in 64 bits before dividing: 2097152 pages of 4096 bytes are 8589934592
  // bytes, which gives 8192 MB. Zero means the system did not tell.
  return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}
bool EnvAllowsUrls() {
  const char* v = std::getenv("RINGMERGE_OPEN_URLS");
  // Only the exact text "1" switches launching on; an unset variable or "true" leaves it off.
  return v && std::strcmp(v, "1") == 0;
}
#ifndef __EMSCRIPTEN__
// Launchers started by this process; the finished ones are collected so none lingers.
std::vector<pid_t>& Launchers() {
  static std::vector<pid_t> pids;
  return pids;
}
void ReapLaunchers() {
  // With WNOHANG waitpid does not block: it returns 0 while the child still runs, which keeps the
  // entry. The child's id (now collected) or -1 (nothing to wait for) removes it.
  std::erase_if(Launchers(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}
#endif
// Only links with a scheme reach the launcher, so nothing can pass for one of its options.
bool LooksLikeLink(const std::string& url) {
  auto sep = url.find("://");
  // Without "://" there is no link here, so "mailto:a" is refused. A separator at the very start
  // is refused too, which also guarantees that url[0] exists below.
  if (sep == std::string::npos || sep == 0) return false;
  for (size_t i = 0; i < sep; ++i)
    if (!std::isalnum(static_cast<unsigned char>(url[i])) && url[i] != '+' && url[i] != '-' && url[i] != '.')
      return false;
  return std::isalpha(static_cast<unsigned char>(url[0])) != 0;
}
}  // namespace

SimulatedDevice::SimulatedDevice()
    : memoryMb_(MachineMemoryMb()), platform_(CompiledPlatform()), launchUrls_(EnvAllowsUrls()) {}

const std::vector<std::string>& SimulatedDevice::QualityNames() {
  static const std::vector<std::string> names = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  return names;
}

void SimulatedDevice::SetResolution(int width, int height, bool fullScreen) {
  // A refused size leaves the earlier size, the full-screen flag and the change count as they
  // were.
  if (width <= 0 || height <= 0) {
    eng::Log::Warning("Device: a resolution of " + std::to_string(width) + " x " + std::to_string(height) +
                      " was refused");
    return;
  }
  width_ = width;
  height_ = height;
  fullScreen_ = fullScreen;
  ++resolutionChanges_;
}

void SimulatedDevice::SetQualityLevel(int level, bool applyExpensiveChanges) {
  const int last = static_cast<int>(QualityNames().size()) - 1;
  // Out-of-range levels are clamped to the six names: -1 becomes 0 and 9 becomes 5.
  qualityLevel_ = level < 0 ? 0 : level > last ? last : level;
  expensiveQualityChange_ = applyExpensiveChanges;
}

#ifdef __EMSCRIPTEN__
// The browser opens a link itself, in a new tab; under node there is no browser to ask.
EM_JS(int, ringmerge_open_link, (const char* url), {
  if (typeof window == 'undefined' || !window.open) return 0;
  window.open(UTF8ToString(url), '_blank', 'noopener');
  return 1;
});

bool SimulatedDevice::SpawnXdgOpen(const std::string& url) {
  if (ringmerge_open_link(url.c_str())) return true;
  eng::Log::Error("Device: no browser here to open " + url);
  return false;
}
#else
bool SimulatedDevice::SpawnXdgOpen(const std::string& url) {
  ReapLaunchers();
  std::string program = "xdg-open";
  // The argument array needs writable characters, so the link is copied into a local string that
  // outlives the spawn call.
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself, so rc and not errno is what strerror gets.
  if (rc != 0) {
    eng::Log::Error(std::string("Device: xdg-open could not be started: ") + std::strerror(rc));
    return false;
  }
  Launchers().push_back(pid);
  return true;
}
#endif

void SimulatedDevice::OpenURL(const std::string& url) {
  // Recorded before any check, so links that are merely logged or refused are in the list as well.
  openedUrls_.push_back(url);
  if (!launchUrls_) {
    eng::Log::Info("Open URL: " + url);
    return;
  }
  if (!LooksLikeLink(url)) {
    eng::Log::Warning("Device: \"" + url + "\" is not a link; it was not opened");
    return;
  }
  eng::Log::Info("Opening URL: " + url);
  if (launcher_) launcher_(url);
  else SpawnXdgOpen(url);
}

void SimulatedDevice::Quit() {
  // Without a current engine the request does nothing.
  if (eng::Engine::HasCurrent()) eng::Engine::Current().Quit();
}

}  // namespace Orvane::Platform
