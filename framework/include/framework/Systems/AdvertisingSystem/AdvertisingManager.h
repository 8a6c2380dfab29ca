// The one facade through which the game shows full-screen ads. It decides whether an
// interstitial may be shown now (first-launch delay, cooldown between shows), freezes game time
// while an ad is on screen, reloads ads after each show and after failed loads, and reports
// every ad milestone to analytics.
//
// Rewarded ads are connected end to end: when the SDK is ready the rewarded handlers are
// subscribed and a first rewarded ad is requested. Banners can be created and shown, but
// nothing in the game does so.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/lifetime.h"
#include "framework/OrvaneContext.h"
#include "framework/Platform/AdMediationService.h"
#include "framework/Systems/AdvertisingSystem/AdvertisingManagerBehaviour.h"
#include "framework/Systems/AdvertisingSystem/AdvertisingSettings.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class AdvertisingManager {
 public:
  static constexpr const char* IsFirstLaunchSaveKey = "OV_IFL";                // present after the first launch
  static constexpr const char* MediationDebuggerLabel = "Mediation Debugger";  // the console action

  using RewardedAdClosedDelegate = std::function<void(bool success)>;
  using InterstitialAdClosedDelegate = std::function<void()>;

  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{Deps<PubSubManager>()};

  // Shows an interstitial when one is loaded and the cooldown has passed. The callback runs
  // exactly once, when the request is over: at once when nothing is shown (also when another
  // ad is still on screen), else when the shown ad closes or fails to display.
  static void ShowInterstitial(const std::string& placement, InterstitialAdClosedDelegate onInterstitialAdClosed);
  // Shows a rewarded ad when one is loaded; the callback gets whether the reward was granted.
  // With nothing loaded the callback is not called: test IsRewardedAdAvailable first.
  static void ShowRewardedAd(const std::string& placement, RewardedAdClosedDelegate onRewardedAdClosed);
  static bool IsRewardedAdAvailable() { return S().isRewardedAdAvailable; }

  static bool IsInterstitialAvailable() { return S().isInterstitialAvailable; }  // loaded, not yet shown
  // lastAdShowTime + cooldown < game time (strictly); false without settings.
  static bool IsInterstitialEligible();
  static float LastAdShowTime() { return S().lastAdShowTime; }
  static bool IsAdOnScreen() { return S().interstitialOnScreen || S().rewardedOnScreen; }

  // Banners (unused by the game): a banner at the bottom centre, and showing it.
  static void LoadBanner();
  static void ShowBanner();

  // Game time: the engine's scaled seconds since launch; replaceable for tests.
  static float GameTime();
  static void SetClock(std::function<float()> clock);

  static AdvertisingSettings* Settings() { return S().settings.get(); }
  static AdvertisingManagerBehaviour* Behaviour() { return S().advertisingManagerBehaviour.get(); }

 private:
  static void HandleSdkInitialization(const Platform::SdkConfiguration& configuration);
  static void LoadInterstitial();
  static void LoadRewardedAd();
  static void StopTime();
  static void ResetTime();
  static void FinishInterstitial(bool displayed);

  static void OnInterstitialLoaded(const std::string& adUnitId);
  static void OnInterstitialClicked(const std::string& adUnitId);
  static void OnInterstitialAdDisplayedEvent(const std::string& adUnitId);
  static void OnInterstitialAdLoadFailed(const std::string& adUnitId, int errorCode);
  static void OnInterstitialAdFailed(const std::string& adUnitId, int errorCode);
  static void OnInterstitialAdClosed(const std::string& adUnitId);
  static void OnRewardedAdLoaded(const std::string& adUnitId);
  static void OnRewardedAdLoadFailed(const std::string& adUnitId, int errorCode);
  static void OnRewardedAdFailedToDisplay(const std::string& adUnitId, int errorCode);
  static void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
  static void OnRewardedAdClickedEvent(const std::string& adUnitId);
  static void OnRewardedAdReceivedReward(const std::string& adUnitId);
  static void OnRewardedAdClosed(const std::string& adUnitId);

  struct State {
    eng::Ref<AdvertisingManagerBehaviour> advertisingManagerBehaviour;
    std::shared_ptr<AdvertisingSettings> settings;
    float lastAdShowTime = 0;
    float currentTimeScale = 1;
    int timeStops = 0;  // shows on screen that froze time; the last close restores it
    bool isInterstitialAvailable = false;
    bool isLastRewardedAdSuccessful = false;
    std::string rewardedAdPlacement;
    std::string interstitialPlacement;
    bool useInterstitial = true;
    bool isRewardedAdAvailable = false;
    bool interstitialOnScreen = false;
    bool rewardedOnScreen = false;
    RewardedAdClosedDelegate onRewardedAdClosedEvent = [](bool) {};
    InterstitialAdClosedDelegate onInterstitialAdClosedEvent = [] {};
    std::function<float()> clock;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
