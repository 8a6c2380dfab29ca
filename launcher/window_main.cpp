// The ringmerge window program: the same command line as ringmerge, with the window at hand.
#include <string>
#include <vector>

#include "app/cli.h"
#include "desktop/desktop.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return ringmerge::app::Run(args,
                             [](const ringmerge::app::WindowRequest& r) { return ringmerge::desktop::RunDesktop(r); });
}
