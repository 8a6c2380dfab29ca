// The window, as a module: ringmerge loads it (dlopen) when a window is asked for, so the SDL
// libraries are mapped only then and the window runs in the program's own process. The module
// holds the desktop layer and SDL; the engine and the session it drives are the program's, whose
// symbols it is linked against at load.
#include "launcher/window_module.h"
#include "app/session.h"
#include "desktop/desktop.h"

extern "C" {

extern const char ringmerge_window_build[];
const char ringmerge_window_build[] = RINGMERGE_WINDOW_BUILD;

int ringmerge_open_window(const ringmerge::app::WindowRequest* request) {
  return ringmerge::desktop::RunDesktop(*request);
}
}
