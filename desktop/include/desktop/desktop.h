// The desktop front-end: the game in an SDL2 window.
#pragma once
#include <string>

#include "app/session.h"

namespace eng {
class Engine;
}

namespace ringmerge::desktop {

// What the window is asked to do.
using DesktopOptions = app::WindowRequest;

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

std::string StateDir();  // $XDG_STATE_HOME/ringmerge (an absolute one), or ~/.local/state/ringmerge ("" without either)

// The log file: $XDG_STATE_HOME/ringmerge/ringmerge.log, or ~/.local/state/ringmerge/ringmerge.log.
std::string LogFilePath();

#ifdef __EMSCRIPTEN__
// The page's game, for the page's own handlers (launcher/web_page.cpp). PageEngine is null until
// the game has booted for play; the others do nothing until then.
eng::Engine* PageEngine();
void PagePaused(bool paused);                // hidden (the application's pause) or shown again
void PageFocused(bool focused);              // blur and focus
void PageDrawSize(int& width, int& height);  // the canvas's drawing buffer, in pixels
// Why the page cannot keep the store (IndexedDB refused, full or failing); "" while it can. The
// save notice shows it as it shows a store that cannot be written.
void SetPageStorageProblem(const std::string& problem);
const std::string& PageStorageProblem();
#endif

}  // namespace ringmerge::desktop
