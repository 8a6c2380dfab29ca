// The desktop front-end: the game in an SDL2 window.
#pragma once
#include <string>

#include "app/cli.h"

namespace ringmerge::desktop {

// What the window is asked to do.
using DesktopOptions = app::WindowRequest;

// Opens the window and runs the game until the player closes it, the game quits, the script
// ends, or --frames frames have passed. Returns the exit code: 0; 1 when there is no display or
// the game cannot start; 2 for an unreadable script or a script line that cannot be carried out.
int RunDesktop(const DesktopOptions& options);

// The log file: $XDG_STATE_HOME/ringmerge/ringmerge.log, or ~/.local/state/ringmerge/ringmerge.log.
std::string LogFilePath();

}  // namespace ringmerge::desktop
