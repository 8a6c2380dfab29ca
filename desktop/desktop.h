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
  std::string record;          // write the session's replay here ("" : only the state folder's)
  std::string replay;          // play this replay at real speed instead of a session
  int windowWidth = 0, windowHeight = 0;  // points; 0: a 540 x 960 portrait window
  bool sound = false;          // a scripted session plays sound, its frames paced to real time
};

// Opens the window and runs the game until the player closes it, the game quits, the script
// ends, or --frames frames have passed. Returns the exit code: 0; 1 when there is no display or
// the game cannot start; 2 for an unreadable script or a script line that cannot be carried out,
// or a replay that is refused. A replay played to its end returns 0 when it stayed identical, 1
// when it diverged; left early, 0.
//
// A session played by hand is recorded: its replay is kept in the state folder's replays/ as
// session-YYYYMMDD-HHMMSS.replay (the 20 newest are kept), and F9 saves the replay so far as
// saved-YYYYMMDD-HHMMSS.replay there.
int RunDesktop(const DesktopOptions& options);

std::string StateDir();  // $XDG_STATE_HOME/ringmerge, or ~/.local/state/ringmerge ("" without either)

// The log file: $XDG_STATE_HOME/ringmerge/ringmerge.log, or ~/.local/state/ringmerge/ringmerge.log.
std::string LogFilePath();

}  // namespace ringmerge::desktop
