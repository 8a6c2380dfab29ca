/*
 * Creates the activation object from its template and forwards events marked IAppMetricaEvent to
 * the platform analytics.
 */
#include "framework/Systems/AnalyticsSystem/AppMetricaManager.h"

#include "engine/engine.h"
#include "engine/resources.h"
#include "framework/Platform/PlatformServices.h"

namespace Orvane {

void AppMetricaManager::Initialize() {
  // Without the template nothing is instantiated, but the subscription below is still made.
  if (const eng::Prefab* activation = eng::Resources::LoadTemplate(ActivationTemplate))
    eng::Engine::Current().Instantiate(*activation, nullptr);
  AnalyticsManager::Subscribe<IAppMetricaEvent>(&SendEvent);
}

void AppMetricaManager::SendEvent(const AnalyticsEvent& data) {
  Platform::Analytics().ReportEvent(data.GetEventName(), data.GetEventParameters());
  // Requested after every event, so events are not left to gather in the buffer.
  Platform::Analytics().SendEventsBuffer();
}

}  // namespace Orvane
