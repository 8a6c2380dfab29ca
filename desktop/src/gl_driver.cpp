#include "gl_driver.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
// The page draws with the browser's WebGL: no driver to load.
namespace ringmerge::desktop::gl_driver {
bool Wanted() { return false; }
void Preload() {}
}  // namespace ringmerge::desktop::gl_driver
#else
#include <dlfcn.h>
#include <limits.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/log.h"

namespace ringmerge::desktop::gl_driver {

namespace {

bool Set(const char* value) { return value && *value; }

// A library loaded for the process, as its own loader would. The handle is never closed, on
// purpose: unloading a GL driver at exit, with SDL's renderer and the driver's own threads and
// exit handlers still about, invites a crash.
void* Load(const std::string& file, int mode) {
  void* so = dlopen(file.c_str(), mode);
  if (!so) eng::Log::Info(std::string("GL driver not loaded ahead: ") + dlerror());
  return so;
}

}  // namespace

bool Wanted() {
  const char* render = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (Set(render) && strcasecmp(render, "opengl") != 0) return false;
  const char* video = SDL_getenv("SDL_VIDEODRIVER");
  if (Set(video) && strcasecmp(video, "x11") != 0) return false;
  return Set(SDL_getenv("DISPLAY"));
}

void Preload() {
  // SDL's GLX library, and glvnd's vendor for Mesa (not when another vendor is named).
  const char* gl = std::getenv("SDL_OPENGL_LIBRARY");
  if (!Load(Set(gl) ? gl : "libGL.so.1", RTLD_NOW | RTLD_LOCAL)) return;
  const char* vendor = std::getenv("__GLX_VENDOR_LIBRARY_NAME");
  if (Set(vendor) && std::strcmp(vendor, "mesa") != 0) return;
  void* mesa = Load("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!mesa) return;
  // Mesa looks for its drivers in LIBGL_DRIVERS_PATH, else in dri/ beside its libraries. Every
  // gallium driver there is one file under many names (the loader knows a file it has loaded
  // by its identity, whatever name it is opened by), so the software one stands for them all.
  std::string dir;
  if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); Set(paths)) {
    dir.assign(paths, std::strcspn(paths, ":"));
  } else {
    char origin[PATH_MAX] = {};
    if (dlinfo(mesa, RTLD_DI_ORIGIN, origin) != 0) return;
    dir = std::string(origin) + "/dri";
  }
  Load(dir + "/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL);  // as Mesa's loader opens a driver
}

}  // namespace ringmerge::desktop::gl_driver
#endif
