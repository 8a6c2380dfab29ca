// Where the framework finds its platform services. Each starts as its simulation; a real SDK
// bridge replaces one with Set...(). ResetServices() gives fresh simulations (tests).
#pragma once
#include <memory>

#include "framework/Platform/AdMediationService.h"
#include "framework/Platform/AnalyticsService.h"
#include "framework/Platform/AttributionService.h"
#include "framework/Platform/DeviceService.h"
#include "framework/Platform/HapticsService.h"
#include "framework/Platform/SocialService.h"

namespace Orvane::Platform {

// The services in use; references stay valid until the service is replaced or reset.
IAnalyticsService& Analytics();
IAttributionService& Attribution();
ISocialService& Social();
IAdMediationService& AdMediation();
IHapticsService& Haptics();
IDeviceService& Device();

// Replace a service (null restores a fresh simulation).
void SetAnalytics(std::shared_ptr<IAnalyticsService> service);
void SetAttribution(std::shared_ptr<IAttributionService> service);
void SetSocial(std::shared_ptr<ISocialService> service);
void SetAdMediation(std::shared_ptr<IAdMediationService> service);
void SetHaptics(std::shared_ptr<IHapticsService> service);
void SetDevice(std::shared_ptr<IDeviceService> service);

// The simulations in use, to drive and observe them; null where a real service was set.
SimulatedAnalyticsService* SimulatedAnalytics();
SimulatedAttributionService* SimulatedAttribution();
SimulatedSocialService* SimulatedSocial();
SimulatedAdMediation* SimulatedAds();
SimulatedHaptics* SimulatedHapticsService();
SimulatedDevice* SimulatedDeviceService();

void ResetServices();  // fresh simulations everywhere

}  // namespace Orvane::Platform
