/*
 * Loads the store review settings and, on request, opens the store link they hold through the
 * platform's device service. Initialize has to run before a request: without settings, or with an
 * empty link, the request logs an error and opens nothing.
 */
#include "framework/Systems/StoreReviewSystem/StoreReviewManager.h"

#include "engine/log.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

void StoreReviewManager::Initialize() { LoadResources(); }

void StoreReviewManager::LoadResources() {
  S().settings = eng::Resources::Load<StoreReviewSettings>(OrvaneResourcesPaths::StoreReviewSettings);
}

void StoreReviewManager::RequestStoreReviewFromLink() {
  if (!S().settings || S().settings->AppStoreLink().empty()) {
    eng::Log::Error("Store Review System has no store link; the store page was not opened");
    return;
  }
  Platform::Device().OpenURL(S().settings->AppStoreLink());
}

}  // namespace Orvane
