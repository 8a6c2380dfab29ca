// Bridge to the analytics service: instantiates the service's activation object, sends what the
// store's outbox still holds, and forwards every IAppMetricaEvent to it, flushing the service's
// buffer after each one (an event sent inside a store batch once the batch commits:
// AnalyticsOutbox).
#pragma once
#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class AppMetricaManager {
 public:
  static constexpr const char* ActivationTemplate = "AppMetrica";  // the activation object's template

  static void Initialize();  // instantiates "AppMetrica", delivers the outbox, subscribes SendEvent to IAppMetricaEvent
  static inline const InvokeOnAppLaunch Launch{Deps<AnalyticsManager>()};

  static void SendEvent(const AnalyticsEvent& data);  // AnalyticsOutbox::Send of the event
};

}  // namespace Orvane
