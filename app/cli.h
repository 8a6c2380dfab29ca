// Command-line front door of the ringmerge binary.
#pragma once
#include <string>
#include <vector>

namespace ringmerge::app {

// Runs the program with the given arguments (without the program name); returns the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace ringmerge::app
