// The ringmerge program. Everything but the window runs in this process, which loads no window
// library; the window is a program of its own (ringmerge-window), started in this one's place.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"

namespace {

namespace fs = std::filesystem;

// The window program: next to this one (a build folder), or in <prefix>/lib/ringmerge/ when
// this one is <prefix>/bin/ringmerge (an install).
std::string WindowProgram() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  const fs::path dir = self.parent_path();
  for (const fs::path& p : {dir / "ringmerge-window", dir.parent_path() / "lib" / "ringmerge" / "ringmerge-window"})
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return ringmerge::app::Run(args, [argv](const ringmerge::app::WindowRequest&) {
    const std::string program = WindowProgram();
    if (program.empty()) {
      std::cerr
          << "ringmerge: this build has no desktop window (ringmerge-window is missing); run it with --headless\n";
      return 1;
    }
    std::vector<char*> childArgs(argv, argv + 1);
    childArgs[0] = const_cast<char*>(program.c_str());
    for (char** a = argv + 1; *a; ++a) childArgs.push_back(*a);
    childArgs.push_back(nullptr);
    ::execv(program.c_str(), childArgs.data());
    std::cerr << "ringmerge: cannot start " << program << ": " << std::strerror(errno) << "\n";
    return 1;
  });
}
