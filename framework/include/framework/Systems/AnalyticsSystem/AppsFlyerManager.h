// Bridge to the attribution service: initializes it with the developer key and starts it. No
// event is ever sent to it by the dispatcher.
#pragma once
#include <string>

#include "engine/resources.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

// Settings asset "Analytics System/AppsFlyer Settings".
struct AppsFlyerSettings {
  static constexpr const char* Path = "Analytics System/AppsFlyer Settings";
  std::string devKey;  // 22 letters or digits; secret: never logged or written
  const std::string& DevKey() const { return devKey; }
  static bool Read(eng::AssetReader& r, AppsFlyerSettings& s) { return r.Field("devKey", s.devKey); }
};

class AppsFlyerManager {
 public:
  static void Initialize();  // InitSDK(key, no call-back object), then StartSDK
  static inline const InvokeOnAppLaunch Launch{};
};

}  // namespace Orvane
