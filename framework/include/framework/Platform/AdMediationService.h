// The ad-mediation service (the SDK behind AdvertisingManager) and its simulation.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/event.h"
#include "engine/resources.h"

namespace Orvane::Platform {

// What the SDK reports when its initialization is complete.
struct SdkConfiguration {
  bool isSuccessfullyInitialized = true;
};

enum class BannerPosition { TopCenter, BottomCenter };
enum class AdFormat { Interstitial, Rewarded };

class IAdMediationService {
 public:
  // The notifications of one full-screen format. Every handler receives the ad-unit id; the
  // failures also an error code. All of them are raised on the main thread.
  struct AdNotifications {
    eng::Event<const std::string&> OnAdLoadedEvent;
    eng::Event<const std::string&, int> OnAdLoadFailedEvent;
    eng::Event<const std::string&> OnAdDisplayedEvent;
    eng::Event<const std::string&, int> OnAdDisplayFailedEvent;
    eng::Event<const std::string&> OnAdClickedEvent;
    eng::Event<const std::string&> OnAdHiddenEvent;          // closed by the user
    eng::Event<const std::string&> OnAdReceivedRewardEvent;  // rewarded ads only
  };

  virtual ~IAdMediationService() = default;

  eng::Event<const SdkConfiguration&> OnSdkInitializedEvent;  // once, when the SDK is ready
  AdNotifications Interstitial;
  AdNotifications Rewarded;

  virtual void SetSdkKey(const std::string& sdkKey) = 0;  // the application id (a secret)
  virtual void InitializeSdk() = 0;                       // OnSdkInitializedEvent follows when it is done
  virtual bool IsInitialized() const = 0;

  // Full-screen ads: a load answers with loaded or load failed; a show with displayed then
  // hidden, or with display failed.
  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  // Banners: created once at a place, then shown and hidden.
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;

  virtual void ShowMediationDebugger() = 0;  // the SDK's own diagnostic screen
};

// Settings asset of the simulation, "Advertising System/Simulated Mediation". Times are seconds
// on the unscaled clock; the rates are shares from 0 to 1.
struct SimulatedMediationSettings {
  float initDelay = 1;           // from InitializeSdk to the ready notification
  float loadDelay = 2;           // from a load request to its answer
  float fillRate = 1;            // share of loads that bring an ad
  float adDuration = 5;          // how long a shown ad stays on screen
  float displayFailureRate = 0;  // share of shows that fail to display
  static bool Read(eng::AssetReader& r, SimulatedMediationSettings& s);
};

// Loads answer after loadDelay, filled with probability fillRate (drawn with eng::Random, so a
// seeded run is repeatable). A shown ad displays in the next frame, or fails to; it stays on
// screen for adDuration of unscaled time and then closes, unless SetCloseByPlayer(true) makes
// it wait for CloseAdOnScreen(). A rewarded ad grants its reward when it was on screen for its
// whole duration. One full-screen ad at a time: a show while one is on screen fails to display.
// While a full-screen ad is on screen the game's music is paused, and resumed when it closes.
class SimulatedAdMediation : public IAdMediationService {
 public:
  static constexpr const char* SettingsPath = "Advertising System/Simulated Mediation";
  // Error codes of the failure notifications.
  static constexpr int ErrorNoFill = 204;
  static constexpr int ErrorNotInitialized = -1;
  static constexpr int ErrorNotReady = -2;
  static constexpr int ErrorAdOnScreen = -3;
  static constexpr int ErrorDisplayFailed = -4;

  void SetSdkKey(const std::string& sdkKey) override { hasSdkKey_ = !sdkKey.empty(); }
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized_; }
  void LoadInterstitial(const std::string& adUnitId) override { Load(AdFormat::Interstitial, adUnitId); }
  bool IsInterstitialReady(const std::string& adUnitId) const override;
  void ShowInterstitial(const std::string& adUnitId) override { Show(AdFormat::Interstitial, adUnitId); }
  void LoadRewardedAd(const std::string& adUnitId) override { Load(AdFormat::Rewarded, adUnitId); }
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override { Show(AdFormat::Rewarded, adUnitId); }
  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;
  void ShowMediationDebugger() override;

  // --- driving the simulation ---
  void SetSettings(const SimulatedMediationSettings& s);  // replaces the asset's values
  const SimulatedMediationSettings& Settings();           // the asset on first use
  void SetCloseByPlayer(bool byPlayer);                   // the window's close button
  bool IsAdOnScreen() const { return onScreen_; }
  AdFormat AdOnScreenFormat() const { return onScreenFormat_; }
  void CloseAdOnScreen();  // the player closes the ad on screen (nothing when there is none)
  // Every delay and every random draw of the simulation passes through hook(what, live) when
  // one is set: what is "ad-init-delay", "ad-load-delay", "ad-duration" or "ad-draw" (a value in
  // [0, 1] compared with a rate), and the hook returns the value to use. Empty: the live value.
  static void SetReadingHook(std::function<double(const char* what, double live)> hook);
  // Told of what the player does with ads: ("close-by-player", byPlayer) from SetCloseByPlayer,
  // ("close", true) when CloseAdOnScreen closes an ad. Empty: nobody.
  static void SetPlayerTap(std::function<void(const char* what, bool on)> tap);

  // --- what happened ---
  bool HasSdkKey() const { return hasSdkKey_; }  // only whether one was given
  int LoadRequests(AdFormat f) const { return slot(f).loads; }
  int ShowRequests(AdFormat f) const { return slot(f).shows; }
  int DebuggerOpenings() const { return debuggerOpenings_; }
  bool IsBannerShown() const { return bannerShown_; }
  BannerPosition BannerPlace() const { return bannerPosition_; }

 private:
  struct Slot {
    bool ready = false;
    std::string readyUnit;
    int loads = 0;
    int shows = 0;
  };
  Slot& slot(AdFormat f) { return f == AdFormat::Interstitial ? interstitial_ : rewarded_; }
  const Slot& slot(AdFormat f) const { return f == AdFormat::Interstitial ? interstitial_ : rewarded_; }
  AdNotifications& notifications(AdFormat f) { return f == AdFormat::Interstitial ? Interstitial : Rewarded; }
  void Load(AdFormat f, const std::string& adUnitId);
  void Show(AdFormat f, const std::string& adUnitId);
  void Present(AdFormat f, const std::string& adUnitId);
  void Close(unsigned long long showId, bool watchedToEnd);
  void TakeAudio();              // pauses the music playing, if any
  void GiveAudioBack();          // resumes what TakeAudio paused
  static bool Draw(float rate);  // true with probability rate

  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);  // pending call-backs check it
  bool settingsKnown_ = false;
  SimulatedMediationSettings settings_;
  bool hasSdkKey_ = false;
  bool initializing_ = false;
  bool initialized_ = false;
  Slot interstitial_, rewarded_;
  bool closeByPlayer_ = false;
  bool onScreen_ = false;
  AdFormat onScreenFormat_ = AdFormat::Interstitial;
  std::string onScreenUnit_;
  double onScreenSince_ = 0;
  unsigned long long showId_ = 0;
  bool musicHeld_ = false;  // the music was paused by the ad on screen
  int debuggerOpenings_ = 0;
  bool bannerCreated_ = false;
  bool bannerShown_ = false;
  BannerPosition bannerPosition_ = BannerPosition::BottomCenter;
};

}  // namespace Orvane::Platform
