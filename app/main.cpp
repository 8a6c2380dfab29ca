/*
 * Hands the command line to Run and returns its exit code.
 */
#include <string>
#include <vector>

#include "app/cli.h"

int main(int argc, char** argv) {
  // Starts past argv[0], so argc 1 gives an empty list.
  std::vector<std::string> args(argv + 1, argv + argc);
  return ringmerge::app::Run(args);
}
