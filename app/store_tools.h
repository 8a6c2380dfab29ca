// Save inspector and editor (placeholder until the store tools land).
#pragma once
#include <ostream>
#include <string>

namespace ringmerge::app {
int DumpStore(std::ostream& out, std::ostream& err);
int StoreSet(const std::string& key, const std::string& type, const std::string& value, std::ostream& err);
}  // namespace ringmerge::app
