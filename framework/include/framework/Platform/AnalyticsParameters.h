// The parameter dictionary handed to the analytics service: named boxed values in insertion
// order (the order a consumer enumerates them in).
#pragma once
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Orvane {

// One boxed value: a null string (std::monostate), a string, an int, a float or a bool.
using AnalyticsValue = std::variant<std::monostate, std::string, int, float, bool>;

// Ordered (name, value) rows; names are compared as exact texts.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

// The value stored under name, or null when there is no such row (exact text match).
inline const AnalyticsValue* FindParameter(const AnalyticsParameters& parameters, const std::string& name) {
  for (const auto& [n, v] : parameters)
    if (n == name) return &v;
  return nullptr;
}

}  // namespace Orvane
