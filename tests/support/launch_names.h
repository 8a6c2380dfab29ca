// The short names of launch entries, in their order: what the launch-order tests compare.
#pragma once
#include <string>
#include <vector>

#include "framework/OrvaneLaunch.h"

namespace testing_support {

inline std::vector<std::string> LaunchNames(const std::vector<Orvane::LaunchInitializer>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.shortName);
  return names;
}

}  // namespace testing_support
