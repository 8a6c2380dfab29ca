// The desktop front-end: the game in an SDL2 window.
#pragma once
#include <string>

#include "app/game_app.h"

namespace ringmerge::desktop {

// What the window is asked to do.
struct DesktopOptions {
  app::AppOptions app;         // the game's options (data folder, seed, frames, console, ...)
  std::string script;          // a scripted session to play in the window ("" to play by hand)
  std::string screenshot;      // PNG file written from the last frame when the session ends
  long long benchFrames = 0;   // above 0: time that many frames and print the figures as JSON
  int windowWidth = 0, windowHeight = 0;  // points; 0: a 540 x 960 portrait window
  bool sound = false;          // a scripted session plays sound, its frames paced to real time
};

// Opens the window and runs the game until the player closes it, the game quits, the script
// ends, or --frames frames have passed. Returns the exit code: 0; 1 when there is no display or
// the game cannot start; 2 for an unreadable script or a script line that cannot be carried out.
int RunDesktop(const DesktopOptions& options);

// The log file: $XDG_STATE_HOME/ringmerge/ringmerge.log, or ~/.local/state/ringmerge/ringmerge.log.
std::string LogFilePath();

}  // namespace ringmerge::desktop
