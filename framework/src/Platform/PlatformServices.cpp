/*
 * Holds one replaceable slot for each platform service and hands out references to what is in it.
 * The slots live in state obtained from OrvaneContext, and an empty one is filled with the
 * simulated service on first access. Setters swap in another implementation, the Simulated
 * accessors give the concrete simulation when that is what the slot holds, and ResetServices
 * empties every slot. Replacing or resetting drops the slot's share of ownership, so callers
 * should fetch a service when they need it rather than keep the reference.
 */
#include "framework/Platform/PlatformServices.h"

#include "framework/OrvaneContext.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

EM_JS(void, ringmerge_page_vibrate, (int ms), {
  if (typeof navigator != 'undefined' && navigator.vibrate) navigator.vibrate(ms);
});
#endif

namespace Orvane::Platform {

#ifdef __EMSCRIPTEN__
void PageVibrate(HapticTypes type) {
  // A pulse as long as the impact is strong; a notification (success, warning, failure) longer.
  int ms = 0;
  switch (type) {
    case HapticTypes::Selection:
    case HapticTypes::SoftImpact: ms = 8; break;
    case HapticTypes::LightImpact: ms = 12; break;
    case HapticTypes::MediumImpact:
    case HapticTypes::RigidImpact: ms = 20; break;
    case HapticTypes::HeavyImpact: ms = 35; break;
    case HapticTypes::Success:
    case HapticTypes::Warning:
    case HapticTypes::Failure: ms = 50; break;
    // No haptic means no call to the page at all, not a pulse of zero length.
    case HapticTypes::None: return;
  }
  ringmerge_page_vibrate(ms);
}
#endif
namespace {
struct Services {
  std::shared_ptr<IAnalyticsService> analytics;
  std::shared_ptr<IAttributionService> attribution;
  std::shared_ptr<ISocialService> social;
  std::shared_ptr<IAdMediationService> ads;
  std::shared_ptr<IHapticsService> haptics;
  std::shared_ptr<IDeviceService> device;
};
// Looked up on each call and not cached here, so the slots used are those the context gives at
// that moment.
Services& S() { return OrvaneContext::StateOf<Services>(); }
template <class Sim, class I>
I& Get(std::shared_ptr<I>& slot) {
  if (!slot) slot = std::make_shared<Sim>();
  return *slot;
}
template <class Sim, class I>
void Put(std::shared_ptr<I>& slot, std::shared_ptr<I> service) {
  // Passing null does not leave the slot empty: it installs a fresh simulation at once, which is
  // how a caller undoes an earlier replacement.
  slot = service ? std::move(service) : std::make_shared<Sim>();
}
template <class Sim, class I>
Sim* AsSim(std::shared_ptr<I>& slot) {
  // Going through Get fills an empty slot first, so the result is then a new simulation. Null
  // comes back only when the slot holds a service that is not a Sim, and callers must check for
  // that.
  return dynamic_cast<Sim*>(&Get<Sim>(slot));
}
}  // namespace

IAnalyticsService& Analytics() { return Get<SimulatedAnalyticsService>(S().analytics); }
IAttributionService& Attribution() { return Get<SimulatedAttributionService>(S().attribution); }
ISocialService& Social() { return Get<SimulatedSocialService>(S().social); }
IAdMediationService& AdMediation() { return Get<SimulatedAdMediation>(S().ads); }
IHapticsService& Haptics() { return Get<SimulatedHaptics>(S().haptics); }
IDeviceService& Device() { return Get<SimulatedDevice>(S().device); }

void SetAnalytics(std::shared_ptr<IAnalyticsService> s) { Put<SimulatedAnalyticsService>(S().analytics, std::move(s)); }
void SetAttribution(std::shared_ptr<IAttributionService> s) {
  Put<SimulatedAttributionService>(S().attribution, std::move(s));
}
void SetSocial(std::shared_ptr<ISocialService> s) { Put<SimulatedSocialService>(S().social, std::move(s)); }
void SetAdMediation(std::shared_ptr<IAdMediationService> s) { Put<SimulatedAdMediation>(S().ads, std::move(s)); }
void SetHaptics(std::shared_ptr<IHapticsService> s) { Put<SimulatedHaptics>(S().haptics, std::move(s)); }
void SetDevice(std::shared_ptr<IDeviceService> s) { Put<SimulatedDevice>(S().device, std::move(s)); }

SimulatedAnalyticsService* SimulatedAnalytics() { return AsSim<SimulatedAnalyticsService>(S().analytics); }
SimulatedAttributionService* SimulatedAttribution() { return AsSim<SimulatedAttributionService>(S().attribution); }
SimulatedSocialService* SimulatedSocial() { return AsSim<SimulatedSocialService>(S().social); }
SimulatedAdMediation* SimulatedAds() { return AsSim<SimulatedAdMediation>(S().ads); }
SimulatedHaptics* SimulatedHapticsService() { return AsSim<SimulatedHaptics>(S().haptics); }
SimulatedDevice* SimulatedDeviceService() { return AsSim<SimulatedDevice>(S().device); }

// Nothing is rebuilt here; the next accessor call creates its simulation anew, without the old
// one's recorded calls or settings. A service that someone else also owns lives on outside the
// slots.
void ResetServices() { S() = Services{}; }

}  // namespace Orvane::Platform
