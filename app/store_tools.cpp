/*
 * Both store commands ignore their other arguments, print a refusal to err and return 1.
 */
#include "app/store_tools.h"

namespace ringmerge::app {
int DumpStore(std::ostream&, std::ostream& err) {
  err << "not available\n";
  return 1;
}
int StoreSet(const std::string&, const std::string&, const std::string&, std::ostream& err) {
  err << "not available\n";
  return 1;
}
}  // namespace ringmerge::app
