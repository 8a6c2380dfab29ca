/*
 * Runs interstitial, rewarded and banner ads on top of the mediation service and reports them to
 * analytics. Initialize loads the settings and starts the SDK; its initialization event attaches
 * the ad listeners and requests the first loads. A show uses up the loaded ad, freezes game time
 * and keeps the caller's callback until the SDK reports a close or a failure, which restores time,
 * requests the next ad and runs the callback. Interstitials also obey a cooldown, which a fully
 * watched rewarded ad restarts.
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
// Fetched on each use rather than cached, so a service installed later is the one that gets
// called.
Platform::IAdMediationService& Sdk() { return Platform::AdMediation(); }
}  // namespace

float AdvertisingManager::GameTime() {
  // A clock that has been set wins over engine time, which makes the cooldown controllable without
  // a running engine.
  if (S().clock) return S().clock();
  return eng::Engine::HasCurrent() ? eng::Time::time() : 0.f;
}
void AdvertisingManager::SetClock(std::function<float()> c) { S().clock = std::move(c); }

void AdvertisingManager::Initialize() {
  S().settings = eng::Resources::Load<AdvertisingSettings>(OrvaneResourcesPaths::AdvertisingSettings);
  // Leaving here means the SDK is never initialized and no listener is attached; the other methods
  // test the settings for null themselves.
  if (!S().settings) {
    eng::Log::Error("Advertising System settings are missing; no ad will be shown");
    return;
  }
  auto* behaviour = OrvaneCore::InitializeManagerBehaviour<AdvertisingManagerBehaviour>();
  S().advertisingManagerBehaviour = behaviour;
  // The behaviour receives the two load functions so it can call them after a delay when a load
  // has failed.
  behaviour->Initialize(&LoadInterstitial, &LoadRewardedAd);

  if (SaveManager::Exists(IsFirstLaunchSaveKey)) {
    // A returning player starts with the cooldown already served. With a cooldown of 30 and a
    // clock at 2, the stored time is -28, so an interstitial is allowed as soon as the clock
    // passes 2. The other branch stores a time ahead instead, which holds back the ads of a first
    // launch.
    S().lastAdShowTime = GameTime() - static_cast<float>(S().settings->InterstitialShowCooldown());
  } else {
    S().lastAdShowTime =
        static_cast<float>(S().settings->FirstInterstitialShowDelay() + S().settings->InterstitialShowCooldown());
    SaveManager::Save(IsFirstLaunchSaveKey, true);
  }

  // The listener has to be in place before InitializeSdk, or an SDK that reports at once would go
  // unheard and no ad would be loaded.
  Sdk().OnSdkInitializedEvent.Add(&HandleSdkInitialization);
  Sdk().SetSdkKey(S().settings->AppId());
  Sdk().InitializeSdk();
}

void AdvertisingManager::HandleSdkInitialization(const Platform::SdkConfiguration&) {
  auto& sdk = Sdk();
  // With interstitials switched off, none of their listeners are attached and nothing is loaded
  // for them; rewarded ads are set up either way.
  if (S().useInterstitial) {
    sdk.Interstitial.OnAdDisplayedEvent.Add(&OnInterstitialAdDisplayedEvent);
    sdk.Interstitial.OnAdLoadFailedEvent.Add(&OnInterstitialAdLoadFailed);
    sdk.Interstitial.OnAdDisplayFailedEvent.Add(&OnInterstitialAdFailed);
    sdk.Interstitial.OnAdHiddenEvent.Add(&OnInterstitialAdClosed);
    sdk.Interstitial.OnAdLoadedEvent.Add(&OnInterstitialLoaded);
    sdk.Interstitial.OnAdClickedEvent.Add(&OnInterstitialClicked);
    // Requested only after the listeners are attached, since the result of the load arrives
    // through them.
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

void AdvertisingManager::LoadInterstitial() {
  if (!S().useInterstitial || !S().settings) return;
  const std::string& unit = S().settings->UnitsSettings().InterstitialAdUnit();
  // An empty unit id means this ad type is not configured, so no request is made. As no failure
  // event follows, no retry is started either.
  if (unit.empty()) return;
  Sdk().LoadInterstitial(unit);
}

void AdvertisingManager::LoadRewardedAd() {
  if (!S().settings) return;
  const std::string& unit = S().settings->UnitsSettings().RewardedAdUnit();
  if (unit.empty()) return;
  Sdk().LoadRewardedAd(unit);
}

void AdvertisingManager::LoadBanner() {
  if (!S().settings) return;
  // Creating the banner does not show it. This has to come before ShowBanner, because the
  // simulated service refuses a banner that was not created.
  Sdk().CreateBanner(S().settings->UnitsSettings().BannerAdUnit(), Platform::BannerPosition::BottomCenter);
}

void AdvertisingManager::ShowBanner() {
  if (!S().settings) return;
  Sdk().ShowBanner(S().settings->UnitsSettings().BannerAdUnit());
  AnalyticsManager::SendEvent(VideoAdsWatchEvent("banner", "bottom", "watched"));
}

bool AdvertisingManager::IsInterstitialEligible() {
  if (!S().settings) return false;
  // The comparison is strict: with the last ad at 100 and a cooldown of 30, the answer is still
  // false at 130 and true at 130.5.
  return S().lastAdShowTime + static_cast<float>(S().settings->InterstitialShowCooldown()) < GameTime();
}

// Stops are counted, and only the first one saves the time scale; a second would otherwise save
// the 0 set by the first. From a scale of 1.5, two stops and one reset leave 0, and the second
// reset brings back 1.5.
void AdvertisingManager::StopTime() {
  if (S().timeStops++ == 0) S().currentTimeScale = eng::Time::timeScale();
  eng::Time::SetTimeScale(0);
}

void AdvertisingManager::ResetTime() {
  if (S().timeStops == 0) return;  // nothing of ours froze time
  // Only the reset that matches the first stop restores the scale, so an ad that ends cannot
  // unfreeze time while another still needs it stopped.
  if (--S().timeStops == 0) eng::Time::SetTimeScale(S().currentTimeScale);
}

// ---------------------------------------------------------------------------------------------
// Interstitials
// ---------------------------------------------------------------------------------------------

void AdvertisingManager::ShowInterstitial(const std::string& placement,
                                          InterstitialAdClosedDelegate onInterstitialAdClosed) {
  // The ad on screen keeps its own callback and placement; this request is over at once.
  if (S().interstitialOnScreen) {
    if (onInterstitialAdClosed) onInterstitialAdClosed();
    return;
  }
  S().interstitialPlacement = placement;
  S().onInterstitialAdClosedEvent = std::move(onInterstitialAdClosed);

  // Availability is reported only when the cooldown allows an ad, so "not_available" stands for an
  // ad that was due but not loaded, not for a request made too early.
  if (S().useInterstitial && IsInterstitialEligible())
    AnalyticsManager::SendEvent(
        VideoAdsAvailableEvent(kInterstitial, placement, S().isInterstitialAvailable ? "success" : "not_available"));

  if (S().useInterstitial && S().isInterstitialAvailable && IsInterstitialEligible()) {
    // The flags are set and time is stopped before the SDK is called, so an answer that came back
    // during the call would find the state complete and could undo it.
    S().isInterstitialAvailable = false;
    S().interstitialOnScreen = true;
    StopTime();
    Sdk().ShowInterstitial(S().settings->UnitsSettings().InterstitialAdUnit());
    return;
  }
  // No ad is shown, so the caller continues at once. Taking the callback out before running it
  // lets it request another ad without its new callback being wiped.
  auto callback = std::exchange(S().onInterstitialAdClosedEvent, nullptr);
  if (callback) callback();
}

void AdvertisingManager::OnInterstitialLoaded(const std::string&) { S().isInterstitialAvailable = true; }

void AdvertisingManager::OnInterstitialClicked(const std::string&) {}

void AdvertisingManager::OnInterstitialAdLoadFailed(const std::string&, int) {
  // Retries after the configured delay, through the behaviour's timer. Without a behaviour there
  // is nothing to wait on and no retry takes place.
  if (auto* b = S().advertisingManagerBehaviour.get())
    b->LoadInterstitialWithDelay(S().settings ? S().settings->AdLoadDelay() : 0.f);
}

void AdvertisingManager::OnInterstitialAdDisplayedEvent(const std::string&) {
  AnalyticsManager::SendEvent(VideoAdsStartedEvent(kInterstitial, S().interstitialPlacement, "start"));
}

void AdvertisingManager::OnInterstitialAdFailed(const std::string&, int) { FinishInterstitial(false); }

void AdvertisingManager::OnInterstitialAdClosed(const std::string&) { FinishInterstitial(true); }

// Common end of a closed interstitial and of one that failed to display; the flag selects only the
// analytics event.
void AdvertisingManager::FinishInterstitial(bool displayed) {
  // Clearing the flag while reading it makes sure time is released once per show, even if the SDK
  // reports the end twice.
  const bool wasOnScreen = std::exchange(S().interstitialOnScreen, false);
  if (wasOnScreen) ResetTime();
  // The cooldown restarts after a failed display too, so a failure is not followed at once by
  // another attempt.
  S().lastAdShowTime = GameTime();
  LoadInterstitial();
  if (displayed) AnalyticsManager::SendEvent(VideoAdsWatchEvent(kInterstitial, S().interstitialPlacement, "watched"));
  else AnalyticsManager::SendEvent(VideoAdsStartedEvent(kInterstitial, S().interstitialPlacement, "failed"));
  // Run last, so the caller gets back a game with its time restored and the next load already
  // requested.
  auto callback = std::exchange(S().onInterstitialAdClosedEvent, nullptr);
  if (callback) callback();
}

// ---------------------------------------------------------------------------------------------
// Rewarded ads
// ---------------------------------------------------------------------------------------------

void AdvertisingManager::ShowRewardedAd(const std::string& placement, RewardedAdClosedDelegate onRewardedAdClosed) {
  S().rewardedAdPlacement = placement;
  // Sent for each request, whatever its outcome, because rewarded ads have no cooldown to pass
  // first.
  AnalyticsManager::SendEvent(
      VideoAdsAvailableEvent(kRewarded, placement, S().isRewardedAdAvailable ? "success" : "not_available"));
  if (!S().isRewardedAdAvailable || !S().settings) return;
  // A loaded ad serves one show; the flag comes back only with the next loaded event.
  S().isRewardedAdAvailable = false;
  S().rewardedOnScreen = true;
  // Stored only once the show is certain to be requested; the close or failure handler takes it
  // out again.
  S().onRewardedAdClosedEvent = std::move(onRewardedAdClosed);
  StopTime();
  Sdk().ShowRewardedAd(S().settings->UnitsSettings().RewardedAdUnit());
}

void AdvertisingManager::OnRewardedAdLoaded(const std::string&) { S().isRewardedAdAvailable = true; }

void AdvertisingManager::OnRewardedAdLoadFailed(const std::string&, int) {
  // Same retry as for interstitials, with a wait of 0 if the settings are gone.
  if (auto* b = S().advertisingManagerBehaviour.get())
    b->LoadRewardedAdWithDelay(S().settings ? S().settings->AdLoadDelay() : 0.f);
}

void AdvertisingManager::OnRewardedAdDisplayedEvent(const std::string&) {
  AnalyticsManager::SendEvent(VideoAdsStartedEvent(kRewarded, S().rewardedAdPlacement, "start"));
}

void AdvertisingManager::OnRewardedAdClickedEvent(const std::string&) {}

// Only noted here. The reward is handed out in OnRewardedAdClosed, once the ad has left the screen
// and time runs again.
void AdvertisingManager::OnRewardedAdReceivedReward(const std::string&) { S().isLastRewardedAdSuccessful = true; }

void AdvertisingManager::OnRewardedAdFailedToDisplay(const std::string&, int) {
  if (std::exchange(S().rewardedOnScreen, false)) ResetTime();
  LoadRewardedAd();
  auto callback = std::exchange(S().onRewardedAdClosedEvent, nullptr);
  // An ad that never appeared earns nothing, so the caller is told false. The cooldown for
  // interstitials is left alone in this case.
  if (callback) callback(false);
  AnalyticsManager::SendEvent(VideoAdsStartedEvent(kRewarded, S().rewardedAdPlacement, "failed"));
}

void AdvertisingManager::OnRewardedAdClosed(const std::string&) {
  if (std::exchange(S().rewardedOnScreen, false)) ResetTime();
  LoadRewardedAd();
  // True only if the reward event came before this close. A rewarded ad dismissed early has no
  // such event and is reported as "canceled".
  const bool success = S().isLastRewardedAdSuccessful;
  AnalyticsManager::SendEvent(VideoAdsWatchEvent(kRewarded, S().rewardedAdPlacement, success ? "watched" : "canceled"));
  auto callback = std::exchange(S().onRewardedAdClosedEvent, nullptr);
  if (callback) callback(success);
  // A full watch counts as an ad for the interstitial cooldown, a canceled one does not. Clearing
  // the flag keeps this reward from being credited to the next ad.
  if (success) {
    S().lastAdShowTime = GameTime();
    S().isLastRewardedAdSuccessful = false;
  }
}

}  // namespace Orvane
