// Settings asset "Analytics System/Settings".
#pragma once
#include "engine/resources.h"

namespace Orvane {

struct AnalyticsSettings {
  bool debugMode = false;  // every dispatched event is also written to the engine log
  bool DebugMode() const { return debugMode; }
  static bool Read(eng::AssetReader& r, AnalyticsSettings& s) { return r.Field("debugMode", s.debugMode); }
};

}  // namespace Orvane
