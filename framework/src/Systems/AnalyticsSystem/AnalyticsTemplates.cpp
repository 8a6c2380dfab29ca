/*
 * Registers the template that activates the analytics service and implements its component's
 * Awake. The builder copies the loaded settings into the component and raises hasConfig; Awake
 * reads that flag and, without it, logs an error and leaves the service inactive.
 */
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "framework/OrvaneTemplates.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/AnalyticsSystem/AppMetricaActivation.h"
#include "framework/Systems/AnalyticsSystem/AppMetricaManager.h"

namespace Orvane {

void AppMetricaActivation::Awake() {
  eng::Engine::Current().DontDestroyOnLoad(&gameObject());
  if (!hasConfig) {
    eng::Log::Error("The analytics service has no configuration; it was not activated");
    return;
  }
  Platform::Analytics().Activate(config);
}

void RegisterAnalyticsTemplates() {
  eng::Resources::RegisterTemplate(
      AppMetricaManager::ActivationTemplate,
      {AppMetricaManager::ActivationTemplate, [](eng::Object& root) {
         // The config is filled in after the component is added, so this depends on Awake running
         // only once the builder is done.
         auto* activation = root.AddComponent<AppMetricaActivation>();
         if (auto s = eng::Resources::Load<AppMetricaSettings>(AppMetricaSettings::Path)) {
           activation->config = {s->apiKey, s->sessionTimeout, s->locationTracking, s->logs};
           activation->hasConfig = true;
         }
       }});
}

}  // namespace Orvane
