/*
 * Starts the attribution service with the developer key from its settings asset, or logs an error
 * and leaves the service alone when the asset does not load. InitSDK must precede StartSDK, which
 * needs the key.
 */
#include "framework/Systems/AnalyticsSystem/AppsFlyerManager.h"

#include "engine/log.h"
#include "framework/Platform/PlatformServices.h"

namespace Orvane {

void AppsFlyerManager::Initialize() {
  auto settings = eng::Resources::Load<AppsFlyerSettings>(AppsFlyerSettings::Path);
  if (!settings) {
    eng::Log::Error("The attribution developer key is missing; the attribution service was not started");
    return;
  }
  Platform::Attribution().InitSDK(settings->DevKey(), nullptr);
  Platform::Attribution().StartSDK();
}

}  // namespace Orvane
