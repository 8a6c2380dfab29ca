/*
 * Runs one of two stored ad-load callbacks after a delay in seconds, through a single routine that
 * a flag steers.
 */
#include "framework/Systems/AdvertisingSystem/AdvertisingManagerBehaviour.h"

namespace Orvane {

void AdvertisingManagerBehaviour::Initialize(std::function<void()> interstitialLoadAction,
                                             std::function<void()> rewardedAdLoadAction) {
  // An empty function becomes a no-op here, because LoadWithDelay calls the stored one without a
  // check.
  interstitialLoad = interstitialLoadAction ? std::move(interstitialLoadAction) : [] {};
  rewardedAdLoad = rewardedAdLoadAction ? std::move(rewardedAdLoadAction) : [] {};
}

void AdvertisingManagerBehaviour::LoadInterstitialWithDelay(float delay) { StartRoutine(LoadWithDelay(delay, true)); }
void AdvertisingManagerBehaviour::LoadRewardedAdWithDelay(float delay) { StartRoutine(LoadWithDelay(delay, false)); }

eng::Routine AdvertisingManagerBehaviour::LoadWithDelay(float delay, bool interstitial) {
  co_await eng::WaitSeconds{delay};
  // Picked only after the wait, so a load already pending uses the callbacks of the latest
  // Initialize.
  auto action = interstitial ? interstitialLoad : rewardedAdLoad;
  action();
}

}  // namespace Orvane
