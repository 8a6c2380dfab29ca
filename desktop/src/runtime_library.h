// A shared library loaded when it is first needed rather than when the program starts, and the
// functions taken from it. It stays loaded for the process, on purpose: the handle is never
// closed, since unloading SDL2_ttf or SDL2_mixer (and what they pull in) while the process ends
// would leave their exit handlers and threads pointing into unmapped code.
#pragma once
#include <SDL.h>

#include <string>
#include <type_traits>

// A library function as Take's third argument: the browser build links its libraries into the
// program (a page loads none at run time), so there it is the function itself.
#ifdef __EMSCRIPTEN__
#define RINGMERGE_LINKED(fn) (&fn)
#else
#define RINGMERGE_LINKED(fn) nullptr
#endif

namespace ringmerge::desktop {

class RuntimeLibrary {
 public:
  // file: the library's file name (its soname); name: what messages call it.
  RuntimeLibrary(const char* file, const char* name) : name_(name) {
#ifdef __EMSCRIPTEN__
    (void)file;
    return;
#endif
    so_ = SDL_LoadObject(file);
    if (!so_) error_ = name_ + " is missing: " + SDL_GetError();
  }

  // Points fn at the library's function symbol (linked: RINGMERGE_LINKED(symbol)); a missing one is
  // the library's error.
  template <class Fn>
  void Take(Fn*& fn, const char* symbol, std::type_identity_t<Fn>* linked) {
#ifdef __EMSCRIPTEN__
    fn = linked;
#else
    (void)linked;
    fn = so_ ? reinterpret_cast<Fn*>(SDL_LoadFunction(so_, symbol)) : nullptr;
#endif
    if (!fn && error_.empty()) error_ = name_ + " lacks " + symbol;
  }

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }  // why it cannot be used; empty when it can

  // A library's functions, loaded once for the process (the first call loads; any thread may):
  // Functions has the function pointers, a Take(RuntimeLibrary&) that points them, and a
  // std::string error, set to why the library cannot be used (empty when it can).
  template <class Functions>
  static const Functions& Once(const char* file, const char* name) {
    static const Functions functions = [&] {
      Functions f;
      RuntimeLibrary so(file, name);
      f.Take(so);
      f.error = so.error();
      return f;
    }();
    return functions;
  }

 private:
  void* so_ = nullptr;
  std::string name_, error_;
};

}  // namespace ringmerge::desktop
