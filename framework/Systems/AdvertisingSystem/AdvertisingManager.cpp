/*
 * Drives interstitial, rewarded and banner ads through the mediation SDK, from loading to the
 * caller's closing callback. Initialize reads the settings, and once the SDK reports that it is
 * ready the handlers are attached and the first ads requested. A loaded event marks an ad
 * available; a show call uses up that mark, freezes game time and hands over to the SDK, whose
 * hidden or display-failed event restores time, requests the next ad and runs the stored callback.
 * Both full-screen kinds share the time-freeze counter and lastAdShowTime, which spaces out
 * interstitials.
 */
#include "framework/Systems/AdvertisingSystem/AdvertisingManager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/OrvaneCore.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/AdvertisingSystem/VideoAdsEvent.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {
namespace {
constexpr const char* kInterstitial = "interstitial";
constexpr const char* kRewarded = "rewarded";
Platform::IAdMediationService& Sdk() { return Platform::AdMediation(); }
}  // namespace

// An installed clock takes priority over engine time. With neither a clock nor a running engine
// the result is 0, so cooldown checks still get a number.
float AdvertisingManager::GameTime() {
  if (clock) return clock();
  return eng::Engine::HasCurrent() ? eng::Time::time() : 0.f;
}
void AdvertisingManager::SetClock(std::function<float()> c) { clock = std::move(c); }

void AdvertisingManager::Initialize() {
  settings = eng::Resources::Load<AdvertisingSettings>(OrvaneResourcesPaths::AdvertisingSettings);
  if (!settings) {
    eng::Log::Error("Advertising System settings are missing; no ad will be shown");
    return;
  }
  auto* behaviour = OrvaneCore::InitializeManagerBehaviour<AdvertisingManagerBehaviour>();
  advertisingManagerBehaviour = behaviour;
  behaviour->Initialize(&LoadInterstitial, &LoadRewardedAd);

  if (SaveManager::Exists(IsFirstLaunchSaveKey)) {
    // Backdating by a full cooldown makes an interstitial eligible as soon as the clock moves on:
    // at time 5 with a cooldown of 60 this stores -55, and -55 + 60 < GameTime() holds just after
    // 5.
    lastAdShowTime = GameTime() - static_cast<float>(settings->InterstitialShowCooldown());
  } else {
    lastAdShowTime = static_cast<float>(settings->FirstInterstitialShowDelay() + settings->InterstitialShowCooldown());
    // Once this key exists, later launches take the branch above.
    SaveManager::Save(IsFirstLaunchSaveKey, true);
  }

  // The handler is attached before InitializeSdk so that the ready event cannot pass unheard.
  Sdk().OnSdkInitializedEvent.Add(&HandleSdkInitialization);
  Sdk().SetSdkKey(settings->AppId());
  Sdk().InitializeSdk();
}

void AdvertisingManager::HandleSdkInitialization(const Platform::SdkConfiguration&) {
  auto& sdk = Sdk();
  // Handlers go on before the first load, so its result reaches them. With useInterstitial off at
  // this moment, no interstitial handler is attached here.
  if (useInterstitial) {
    sdk.Interstitial.OnAdDisplayedEvent.Add(&OnInterstitialAdDisplayedEvent);
    sdk.Interstitial.OnAdLoadFailedEvent.Add(&OnInterstitialAdLoadFailed);
    sdk.Interstitial.OnAdDisplayFailedEvent.Add(&OnInterstitialAdFailed);
    sdk.Interstitial.OnAdHiddenEvent.Add(&OnInterstitialAdClosed);
    sdk.Interstitial.OnAdLoadedEvent.Add(&OnInterstitialLoaded);
    sdk.Interstitial.OnAdClickedEvent.Add(&OnInterstitialClicked);
    LoadInterstitial();
  }
  sdk.Rewarded.OnAdLoadedEvent.Add(&OnRewardedAdLoaded);
  sdk.Rewarded.OnAdLoadFailedEvent.Add(&OnRewardedAdLoadFailed);
  sdk.Rewarded.OnAdDisplayedEvent.Add(&OnRewardedAdDisplayedEvent);
  sdk.Rewarded.OnAdDisplayFailedEvent.Add(&OnRewardedAdFailedToDisplay);
  sdk.Rewarded.OnAdClickedEvent.Add(&OnRewardedAdClickedEvent);
  sdk.Rewarded.OnAdReceivedRewardEvent.Add(&OnRewardedAdReceivedReward);
  sdk.Rewarded.OnAdHiddenEvent.Add(&OnRewardedAdClosed);
  LoadRewardedAd();

  DebugConsole::AddAction(MediationDebuggerLabel, [] { Platform::AdMediation().ShowMediationDebugger(); });
}

// Does nothing without settings or an ad unit id, so the finish and retry paths can call it
// unconditionally.
void AdvertisingManager::LoadInterstitial() {
  if (!useInterstitial || !settings) return;
  const std::string& unit = settings->UnitsSettings().InterstitialAdUnit();
  if (unit.empty()) return;
  Sdk().LoadInterstitial(unit);
}

void AdvertisingManager::LoadRewardedAd() {
  if (!settings) return;
  const std::string& unit = settings->UnitsSettings().RewardedAdUnit();
  if (unit.empty()) return;
  Sdk().LoadRewardedAd(unit);
}

void AdvertisingManager::LoadBanner() {
  if (!settings) return;
  Sdk().CreateBanner(settings->UnitsSettings().BannerAdUnit(), Platform::BannerPosition::BottomCenter);
}

void AdvertisingManager::ShowBanner() {
  if (!settings) return;
  Sdk().ShowBanner(settings->UnitsSettings().BannerAdUnit());
  AnalyticsManager::SendEvent(VideoAdsWatchEvent("banner", "bottom", "watched"));
}

// The comparison is strict: with a last ad at 100 and a cooldown of 30, time 130 is still too
// early. Missing settings give false, which also keeps ShowInterstitial from reading them.
bool AdvertisingManager::IsInterstitialEligible() {
  if (!settings) return false;
  return lastAdShowTime + static_cast<float>(settings->InterstitialShowCooldown()) < GameTime();
}

void AdvertisingManager::StopTime() {
  // Only the first of several overlapping stops records the scale. A second one would read the 0
  // set below, and the last ResetTime would then leave the game frozen.
  if (timeStops++ == 0) currentTimeScale = eng::Time::timeScale();
  eng::Time::SetTimeScale(0);
}

void AdvertisingManager::ResetTime() {
  if (timeStops == 0) return;  // nothing of ours froze time
  // The recorded scale comes back when the last holder lets go: after two stops, the first reset
  // lowers the count to 1 and time stays at 0.
  if (--timeStops == 0) eng::Time::SetTimeScale(currentTimeScale);
}

// ---------------------------------------------------------------------------------------------
// Interstitials
// ---------------------------------------------------------------------------------------------

void AdvertisingManager::ShowInterstitial(const std::string& placement, InterstitialAdClosedDelegate onInterstitialAdClosed) {
  // The ad on screen keeps its own callback and placement; this request is over at once.
  if (interstitialOnScreen) {
    if (onInterstitialAdClosed) onInterstitialAdClosed();
    return;
  }
  // Kept for the analytics events sent later from the SDK handlers, which are given no placement.
  interstitialPlacement = placement;
  onInterstitialAdClosedEvent = std::move(onInterstitialAdClosed);

  // Reports only requests that the cooldown permits, whether or not an ad is loaded, so
  // "not_available" means a missing ad rather than one asked for too soon.
  if (useInterstitial && IsInterstitialEligible())
    AnalyticsManager::SendEvent(VideoAdsAvailableEvent(kInterstitial, placement, isInterstitialAvailable ? "success" : "not_available"));

  if (useInterstitial && isInterstitialAvailable && IsInterstitialEligible()) {
    // All state is set before the SDK call, so a handler that fires during it finds the ad marked
    // as on screen and time already stopped.
    isInterstitialAvailable = false;
    interstitialOnScreen = true;
    StopTime();
    Sdk().ShowInterstitial(settings->UnitsSettings().InterstitialAdUnit());
    return;
  }
  // With no ad to show, the caller continues at once. The member is emptied before the call
  // because the callback may itself request an interstitial and store a new one.
  auto callback = std::exchange(onInterstitialAdClosedEvent, nullptr);
  if (callback) callback();
}

void AdvertisingManager::OnInterstitialLoaded(const std::string&) { isInterstitialAvailable = true; }

void AdvertisingManager::OnInterstitialClicked(const std::string&) {}

void AdvertisingManager::OnInterstitialAdLoadFailed(const std::string&, int) {
  // A failed load is retried through the behaviour after the configured delay; without a behaviour
  // there is no retry.
  if (auto* b = advertisingManagerBehaviour.get()) b->LoadInterstitialWithDelay(settings ? settings->AdLoadDelay() : 0.f);
}

void AdvertisingManager::OnInterstitialAdDisplayedEvent(const std::string&) {
  AnalyticsManager::SendEvent(VideoAdsStartedEvent(kInterstitial, interstitialPlacement, "start"));
}

void AdvertisingManager::OnInterstitialAdFailed(const std::string&, int) { FinishInterstitial(false); }

void AdvertisingManager::OnInterstitialAdClosed(const std::string&) { FinishInterstitial(true); }

// Common end for a closed ad and for one that failed to display; both restart the cooldown and
// request a replacement.
void AdvertisingManager::FinishInterstitial(bool displayed) {
  const bool wasOnScreen = std::exchange(interstitialOnScreen, false);
  // Time is released only if this ad held it, so a repeated finish event cannot undo a stop that
  // belongs to a rewarded ad.
  if (wasOnScreen) ResetTime();
  lastAdShowTime = GameTime();
  LoadInterstitial();
  if (displayed)
    AnalyticsManager::SendEvent(VideoAdsWatchEvent(kInterstitial, interstitialPlacement, "watched"));
  else
    AnalyticsManager::SendEvent(VideoAdsStartedEvent(kInterstitial, interstitialPlacement, "failed"));
  // Runs last, after the event above has read interstitialPlacement, since a new request from
  // inside the callback would overwrite it.
  auto callback = std::exchange(onInterstitialAdClosedEvent, nullptr);
  if (callback) callback();
}

// ---------------------------------------------------------------------------------------------
// Rewarded ads
// ---------------------------------------------------------------------------------------------

void AdvertisingManager::ShowRewardedAd(const std::string& placement, RewardedAdClosedDelegate onRewardedAdClosed) {
  rewardedAdPlacement = placement;
  AnalyticsManager::SendEvent(VideoAdsAvailableEvent(kRewarded, placement, isRewardedAdAvailable ? "success" : "not_available"));
  // A refused request returns before its callback is stored, so that callback is not run.
  if (!isRewardedAdAvailable || !settings) return;
  isRewardedAdAvailable = false;
  rewardedOnScreen = true;
  onRewardedAdClosedEvent = std::move(onRewardedAdClosed);
  StopTime();
  Sdk().ShowRewardedAd(settings->UnitsSettings().RewardedAdUnit());
}

void AdvertisingManager::OnRewardedAdLoaded(const std::string&) { isRewardedAdAvailable = true; }

void AdvertisingManager::OnRewardedAdLoadFailed(const std::string&, int) {
  if (auto* b = advertisingManagerBehaviour.get()) b->LoadRewardedAdWithDelay(settings ? settings->AdLoadDelay() : 0.f);
}

void AdvertisingManager::OnRewardedAdDisplayedEvent(const std::string&) {
  AnalyticsManager::SendEvent(VideoAdsStartedEvent(kRewarded, rewardedAdPlacement, "start"));
}

void AdvertisingManager::OnRewardedAdClickedEvent(const std::string&) {}

// Only records the reward; the caller learns of it when OnRewardedAdClosed reads the flag.
void AdvertisingManager::OnRewardedAdReceivedReward(const std::string&) { isLastRewardedAdSuccessful = true; }

void AdvertisingManager::OnRewardedAdFailedToDisplay(const std::string&, int) {
  if (std::exchange(rewardedOnScreen, false)) ResetTime();
  LoadRewardedAd();
  auto callback = std::exchange(onRewardedAdClosedEvent, nullptr);
  // A display failure counts as no reward, so the caller receives false.
  if (callback) callback(false);
  AnalyticsManager::SendEvent(VideoAdsStartedEvent(kRewarded, rewardedAdPlacement, "failed"));
}

void AdvertisingManager::OnRewardedAdClosed(const std::string&) {
  if (std::exchange(rewardedOnScreen, false)) ResetTime();
  LoadRewardedAd();
  const bool success = isLastRewardedAdSuccessful;
  AnalyticsManager::SendEvent(VideoAdsWatchEvent(kRewarded, rewardedAdPlacement, success ? "watched" : "canceled"));
  auto callback = std::exchange(onRewardedAdClosedEvent, nullptr);
  if (callback) callback(success);
  // An ad watched to its reward also restarts the interstitial cooldown, while a canceled one
  // leaves it as it was. Clearing the flag keeps this reward from counting for the next ad.
  if (success) {
    lastAdShowTime = GameTime();
    isLastRewardedAdSuccessful = false;
  }
}

}  // namespace Orvane
