#include "app/paths.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

// RINGMERGE_BUILD_DIR, RINGMERGE_INSTALLED_RESOURCES and RINGMERGE_INSTALLED_MODULES come from the build system for this file;
// RINGMERGE_RESOURCE_DIR (the source tree's assets) from the engine library.

namespace ringmerge::app {

namespace fs = std::filesystem;

namespace {
// The canonical form of an existing path; "" when it does not exist.
fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path c = p.empty() ? fs::path() : fs::canonical(p, ec);
  return ec ? fs::path() : c;
}

bool IsInside(const fs::path& child, const fs::path& parent) {
  if (child.empty() || parent.empty()) return false;
  auto c = child.begin();
  for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
    if (c == child.end() || *c != *p) return false;
  }
  return true;
}

// Settings assets are there when the folder holds the colour list every run loads.
bool HoldsAssets(const fs::path& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_regular_file(dir / "ColorList.json", ec);
}
}  // namespace

#ifdef __EMSCRIPTEN__
// The browser build's folder: under node, the folder of ringmerge.js on the real file system; on
// a page, the root of the virtual one.
EM_JS(char*, ringmerge_script_dir, (), {
  var dir = (typeof ENVIRONMENT_IS_NODE != 'undefined' && ENVIRONMENT_IS_NODE) ? __dirname : '/';
  return allocateUTF8(dir);
});
#endif

std::string ExecutableDir() {
#ifdef __EMSCRIPTEN__
  char* dir = ringmerge_script_dir();
  std::string out = dir ? dir : "";
  std::free(dir);
  return out;
#endif
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

std::string InstalledResourcesRelative() { return RINGMERGE_INSTALLED_RESOURCES; }

std::string ResolveResourceDir(const std::string& override, const std::string& exeDir, const std::string& buildDir,
                               const std::string& sourceResources) {
  if (!override.empty()) return override;
  const fs::path exe = Canonical(exeDir);
  if (exe.empty()) return {};
  if (const fs::path installed = Canonical(exe / InstalledResourcesRelative()); HoldsAssets(installed))
    return installed.string();
  if (IsInside(exe, Canonical(buildDir)) && HoldsAssets(sourceResources)) return sourceResources;
  return {};
}

std::string FindResourceDir(const std::string& override) {
  return ResolveResourceDir(override, ExecutableDir(), RINGMERGE_BUILD_DIR, RINGMERGE_RESOURCE_DIR);
}

std::string InstalledModulesRelative() { return RINGMERGE_INSTALLED_MODULES; }

std::string ResolveModule(const std::string& fileName, const std::string& exeDir) {
  const fs::path exe = Canonical(exeDir);
  if (exe.empty() || fileName.empty()) return {};
  for (const fs::path& candidate : {exe / InstalledModulesRelative() / fileName, exe / fileName}) {
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return Canonical(candidate).string();
  }
  return {};
}

std::string FindModule(const std::string& fileName) { return ResolveModule(fileName, ExecutableDir()); }

std::string MakeTempFolder(const std::string& prefix, std::string& why) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    // The folder as the environment names it, cut short: a path past PATH_MAX is no message.
    const char* env = std::getenv("TMPDIR");
    std::string named = env && *env ? std::string(env) : std::string("/tmp");
    if (named.size() > 200) named = named.substr(0, 200) + "...";
    why = "the temporary folder " + named + " (TMPDIR) cannot be used: " + ec.message();
    return "";
  }
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    why = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
    return "";
  }
  return pattern;
}

}  // namespace ringmerge::app
