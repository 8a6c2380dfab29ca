/*
 * Routes events subscribed under IAppMetricaEvent to the analytics outbox, which decides whether
 * they go out at once or wait for a commit. Initialize must run first, since it makes the
 * subscription.
 */
#include "framework/Systems/AnalyticsSystem/AppMetricaManager.h"

#include "engine/engine.h"
#include "engine/resources.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsOutbox.h"

namespace Orvane {

void AppMetricaManager::Initialize() {
  // A template that does not load skips only this object; delivery and subscription still follow.
  if (const eng::Prefab* activation = eng::Resources::LoadTemplate(ActivationTemplate))
    eng::Engine::Current().Instantiate(*activation, nullptr);
  AnalyticsOutbox::DeliverLeftovers();  // what a kill left held, before anything else is sent
  AnalyticsManager::Subscribe<IAppMetricaEvent>(&SendEvent);
}

void AppMetricaManager::SendEvent(const AnalyticsEvent& data) {
  AnalyticsOutbox::Send(data.GetEventName(), data.GetEventParameters());
}

}  // namespace Orvane
