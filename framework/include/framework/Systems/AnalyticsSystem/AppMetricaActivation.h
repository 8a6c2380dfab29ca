// The analytics service's activation object (template "AppMetrica"): it carries the service's
// configuration and activates the service by itself when created, then stays across scene loads.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/resources.h"
#include "framework/Platform/AnalyticsService.h"

namespace Orvane {

// Settings asset "Analytics System/AppMetrica Settings": the service's configuration.
struct AppMetricaSettings {
  static constexpr const char* Path = "Analytics System/AppMetrica Settings";
  std::string apiKey;       // secret: never logged or written
  int sessionTimeout = 10;  // seconds
  bool locationTracking = false;
  bool logs = false;
  static bool Read(eng::AssetReader& r, AppMetricaSettings& s) {
    return r.Field("apiKey", s.apiKey) && r.Optional("sessionTimeout", s.sessionTimeout, 0, 86400) &&
           r.Optional("locationTracking", s.locationTracking) && r.Optional("logs", s.logs);
  }
};

class AppMetricaActivation : public eng::Component {
 public:
  Platform::AnalyticsConfig config;  // filled by the template from AppMetricaSettings
  bool hasConfig = false;            // false when the settings asset is missing

  void Awake() override;  // activates the service (without a configuration: an error line)
};

}  // namespace Orvane
