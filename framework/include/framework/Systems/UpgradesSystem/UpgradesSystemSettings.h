// Settings asset "Upgrades System/Settings": the system's switch.
#pragma once
#include "engine/resources.h"

namespace Orvane {

struct UpgradesSystemSettings {
  bool isSystemEnabled = false;  // off: no upgrade is loaded
  bool IsSystemEnabled() const { return isSystemEnabled; }
  static bool Read(eng::AssetReader& r, UpgradesSystemSettings& s) {
    return r.Field("isSystemEnabled", s.isSystemEnabled);
  }
};

}  // namespace Orvane
