// What ringmerge and its window module agree on: the file, its two symbols, and a build stamp
// (the module and the program must come from the same build, since they share C++ types).
#pragma once

#define RINGMERGE_WINDOW_MODULE "ringmerge-window.so"
// const char[]: the stamp the module was built with.
#define RINGMERGE_WINDOW_BUILD_SYMBOL "ringmerge_window_build"
// int (*)(const ringmerge::app::WindowRequest*): runs the window, returns the exit code.
#define RINGMERGE_WINDOW_ENTRY_SYMBOL "ringmerge_open_window"
