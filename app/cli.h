// Command-line front door of the ringmerge programs.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/game_app.h"

namespace ringmerge::app {

// What the window is asked to do.
struct WindowRequest {
  AppOptions app;            // the game's options (data folder, seed, frames, console, ...)
  std::string script;        // a scripted session to play in the window ("" to play by hand)
  std::string screenshot;    // PNG file written from the last frame when the session ends
  long long benchFrames = 0; // above 0: time that many frames and print the figures as JSON
  std::string record;        // write the session's replay here ("" : only the state folder's)
  std::string replay;        // play this replay at real speed instead of a session
  int windowWidth = 0, windowHeight = 0;  // points; 0: a 540 x 960 portrait window
  bool sound = false;        // a scripted session plays sound, its frames paced to real time
};

// Opens the window for the request and returns the exit code; empty when there is no window.
using OpenWindow = std::function<int(const WindowRequest&)>;

// Runs the program with the given arguments (without the program name); returns the exit code.
// Everything but the window runs here; the window goes through openWindow.
int Run(const std::vector<std::string>& args, const OpenWindow& openWindow);

}  // namespace ringmerge::app
