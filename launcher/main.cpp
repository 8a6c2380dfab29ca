// The ringmerge program. Everything but the window is linked in and loads no window library; the
// window (the desktop layer with SDL) is a module loaded into this process when a window is
// asked for.
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/paths.h"
#include "launcher/window_module.h"
#ifdef RINGMERGE_WEB_PAGE
#include "desktop/desktop.h"
#endif

namespace {

#ifdef __EMSCRIPTEN__
// The browser build loads no libraries: the page's game has the window linked in, and under node
// there is no window.
int RunWindow(const ringmerge::app::WindowRequest& request) {
#ifdef RINGMERGE_WEB_PAGE
  return ringmerge::desktop::RunDesktop(request);
#else
  (void)request;
  std::cerr << "ringmerge: this build (node) has no window; run it with --headless\n";
  return 1;
#endif
}
#else
using WindowEntry = int (*)(const ringmerge::app::WindowRequest*);

int RunWindow(const ringmerge::app::WindowRequest& request) {
  const std::string path = ringmerge::app::FindModule(RINGMERGE_WINDOW_MODULE);
  if (path.empty()) {
    std::cerr << "ringmerge: this build has no desktop window (" RINGMERGE_WINDOW_MODULE
                 " is missing); run it with --headless\n";
    return 1;
  }
  // Every symbol is bound now: a module that does not fit this program fails here, with the
  // loader's reason, rather than in the middle of a game.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = ::dlerror();
    std::cerr << "ringmerge: cannot load the window (" << (why ? why : path.c_str()) << ")\n";
    return 1;
  }
  const auto* build = static_cast<const char*>(::dlsym(module, RINGMERGE_WINDOW_BUILD_SYMBOL));
  const auto open = reinterpret_cast<WindowEntry>(::dlsym(module, RINGMERGE_WINDOW_ENTRY_SYMBOL));
  if (!build || !open || std::strcmp(build, RINGMERGE_WINDOW_BUILD) != 0) {
    std::cerr << "ringmerge: " << path << " is the window of another build of ringmerge; reinstall the game\n";
    return 1;
  }
  // The module stays loaded until the process ends: SDL's own threads and exit handlers may run
  // its code up to then.
  return open(&request);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = ringmerge::app::Run(args, RunWindow);
#if defined(__EMSCRIPTEN__) && !defined(RINGMERGE_WEB_PAGE)
  // The wasm heap's size at the end, when asked for (a figure of the README's).
  if (std::getenv("RINGMERGE_PRINT_HEAP"))
    std::fprintf(stderr, "wasm heap: %zu bytes\n", __builtin_wasm_memory_size(0) * 65536);
#endif
  return code;
}
