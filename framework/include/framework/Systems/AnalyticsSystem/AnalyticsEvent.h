// The record every analytics event shares: a constant name and an ordered dictionary of named
// boxed parameters. Both operations are free of side effects; the dispatcher may call each more
// than once per event.
#pragma once
#include <functional>
#include <string>

#include "framework/Platform/AnalyticsParameters.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsMarkers.h"

namespace Orvane {

class AnalyticsEvent {
 public:
  virtual ~AnalyticsEvent() = default;
  virtual std::string GetEventName() const = 0;                // lower case, words joined by "_"
  virtual AnalyticsParameters GetEventParameters() const = 0;  // a new dictionary, in its fixed order
};

// A subscriber of one marker.
using AnalyticsEventDelegate = std::function<void(const AnalyticsEvent&)>;

// The text of a boxed value as the debug dump writes it: a string as it is (null as nothing),
// numbers in their default text, a boolean as True or False.
std::string AnalyticsValueText(const AnalyticsValue& value);

}  // namespace Orvane
