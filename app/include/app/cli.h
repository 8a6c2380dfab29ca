// Command-line front door of the ringmerge programs.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/session.h"

namespace ringmerge::app {

// Opens the window for the request and returns the exit code; empty when there is no window.
using OpenWindow = std::function<int(const WindowRequest&)>;

// Runs the program with the given arguments (without the program name); returns the exit code.
// Everything but the window runs here; the window goes through openWindow.
int Run(const std::vector<std::string>& args, const OpenWindow& openWindow);

}  // namespace ringmerge::app
