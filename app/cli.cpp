#include "app/cli.h"

namespace ringmerge::app {
int Run(const std::vector<std::string>&) { return 0; }
}  // namespace ringmerge::app
