// The OpenGL driver, loaded ahead of the renderer. On Mesa the driver and the LLVM it links take
// some 25 ms to map, relocate and construct, which SDL otherwise spends on the window's thread
// when it makes the renderer. Loaded on another thread while SDL's video starts (which waits on
// the display server, not on the loader), that time leaves the way to the first frame.
#pragma once

namespace ringmerge::desktop::gl_driver {

// Whether the window will draw with OpenGL on an X display, as far as the environment tells
// before SDL's video starts: a display is named, and neither the video nor the render driver is
// set to something else. Reads SDL's hints: call it on the window's thread.
bool Wanted();

// Loads what SDL and the GL library would load when the renderer is made: the GL library, Mesa's
// GLX vendor library and its gallium driver. Best effort: what is not there is left for SDL to
// find (or not) as before. What it loads stays loaded for the process. Any thread; it must not
// run while SDL loads its own libraries (SDL_Init's events part looks its D-Bus functions up).
void Preload();

}  // namespace ringmerge::desktop::gl_driver
