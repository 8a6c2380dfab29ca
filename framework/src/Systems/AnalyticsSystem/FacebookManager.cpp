/*
 * Creates the behaviour that activates the app with the social service, initializing that service
 * first when needed.
 */
#include "framework/Systems/AnalyticsSystem/FacebookManager.h"

#include "framework/OrvaneCore.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/AnalyticsSystem/FacebookManagerBehaviour.h"

namespace Orvane {

void FacebookManager::Initialize() { OrvaneCore::InitializeManagerBehaviour<FacebookManagerBehaviour>(); }

void FacebookManagerBehaviour::ActivateFacebook() {
  // A call during a pending initialization is dropped, as its callback activates the app anyway.
  if (isInitializing) return;
  auto& social = Platform::Social();
  if (social.IsInitialized()) {
    social.ActivateApp();
    return;
  }
  isInitializing = true;
  // The callback may outlive this behaviour, so the flag is reached through a Ref.
  eng::Ref<FacebookManagerBehaviour> self(this);
  social.Init([self] {
    Platform::Social().ActivateApp();
    if (auto* b = self.get()) b->isInitializing = false;
  });
}

}  // namespace Orvane
