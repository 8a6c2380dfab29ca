/*
 * Simulates an ad network inside the process: initialization, loads and shows finish later through
 * SdkScheduler, and their outcome is drawn from the rates in the settings. A load that succeeds
 * marks its format's slot ready for one ad unit, and a show uses that slot up on the next frame.
 * One ad at most is on screen across both formats, and it ends in Close, by timer or by the
 * player. Scheduled callbacks hold a weak reference to life_ and do nothing once it has expired.
 */
#include "framework/Platform/AdMediationService.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "framework/Platform/SdkScheduler.h"
#include "framework/Systems/AudioSystem/AudioManager.h"
#include "framework/Systems/AudioSystem/AudioManagerBehaviour.h"

namespace Orvane::Platform {
namespace {
// A probability; Draw treats the two ends, 0 and 1, as certain.
bool ReadRate(eng::AssetReader& r, const char* field, float& out) { return r.Field(field, out, 0, 1); }
// Seconds, at most a day.
bool ReadDelay(eng::AssetReader& r, const char* field, float& out) { return r.Field(field, out, 0, 86400); }
const char* FormatName(AdFormat f) { return f == AdFormat::Interstitial ? "interstitial" : "rewarded"; }
}  // namespace

// The chain stops at the first field that fails, so the fields after it keep their earlier values.
bool SimulatedMediationSettings::Read(eng::AssetReader& r, SimulatedMediationSettings& s) {
  return ReadDelay(r, "initDelay", s.initDelay) && ReadDelay(r, "loadDelay", s.loadDelay) &&
         ReadRate(r, "fillRate", s.fillRate) && ReadDelay(r, "adDuration", s.adDuration) &&
         ReadRate(r, "displayFailureRate", s.displayFailureRate);
}

void SimulatedAdMediation::SetSettings(const SimulatedMediationSettings& s) {
  settings_ = s;
  settingsKnown_ = true;
}

const SimulatedMediationSettings& SimulatedAdMediation::Settings() {
  if (!settingsKnown_) {
    // Set before the load, so a missing asset is logged once and not looked up again on every
    // call.
    settingsKnown_ = true;
    if (auto asset = eng::Resources::Load<SimulatedMediationSettings>(SettingsPath)) settings_ = *asset;
    else eng::Log::Error("Simulated ad mediation: settings asset missing, using built-in timings");
  }
  return settings_;
}

namespace {
// A function-local static is built on first use; the one hook serves every instance.
std::function<double(const char*, double)>& ReadingHook() {
  static std::function<double(const char*, double)> hook;
  return hook;
}
// A reading from outside the game's own state: a session recorder notes it, a replay supplies it.
double Reading(const char* what, double live) { return ReadingHook() ? ReadingHook()(what, live) : live; }
float Delay(const char* what, float live) { return static_cast<float>(Reading(what, live)); }
}  // namespace

std::function<void(const char*, bool)>& PlayerTap() {
  static std::function<void(const char*, bool)> tap;
  return tap;
}

void SimulatedAdMediation::SetPlayerTap(std::function<void(const char* what, bool on)> tap) {
  PlayerTap() = std::move(tap);
}

void SimulatedAdMediation::SetCloseByPlayer(bool byPlayer) {
  // The tap is told before the change takes effect.
  if (PlayerTap()) PlayerTap()("close-by-player", byPlayer);
  // Read when an ad is presented: an ad already on screen keeps the timer it was given.
  closeByPlayer_ = byPlayer;
}

void SimulatedAdMediation::SetReadingHook(std::function<double(const char* what, double live)> hook) {
  ReadingHook() = std::move(hook);
}

// True with probability rate. The ends return early without taking a random number or a reading,
// so moving a rate to or from 0 or 1 changes the sequence of readings. At rate 0.25 a reading of
// 0.1 succeeds and 0.25 itself fails.
bool SimulatedAdMediation::Draw(float rate) {
  if (rate >= 1) return true;
  if (rate <= 0) return false;
  return Reading("ad-draw", eng::Random::Value()) < rate;
}

void SimulatedAdMediation::InitializeSdk() {
  if (initializing_ || initialized_) return;
  initializing_ = true;
  std::weak_ptr<bool> alive = life_;
  SdkScheduler::After(Delay("ad-init-delay", Settings().initDelay), [this, alive] {
    if (alive.expired()) return;
    initializing_ = false;
    initialized_ = true;
    OnSdkInitializedEvent.Raise(SdkConfiguration{});
  });
}

bool SimulatedAdMediation::IsInterstitialReady(const std::string& adUnitId) const {
  return interstitial_.ready && interstitial_.readyUnit == adUnitId;
}
bool SimulatedAdMediation::IsRewardedAdReady(const std::string& adUnitId) const {
  return rewarded_.ready && rewarded_.readyUnit == adUnitId;
}

void SimulatedAdMediation::Load(AdFormat f, const std::string& adUnitId) {
  ++slot(f).loads;
  std::weak_ptr<bool> alive = life_;
  // Initialization is checked when the delay ends, not when Load is called: with an init delay of
  // 1 s and a load delay of 2 s, a load requested right after InitializeSdk can still succeed.
  SdkScheduler::After(Delay("ad-load-delay", Settings().loadDelay), [this, alive, f, adUnitId] {
    if (alive.expired()) return;
    auto& n = notifications(f);
    if (!initialized_) {
      n.OnAdLoadFailedEvent.Raise(adUnitId, ErrorNotInitialized);
      return;
    }
    if (!Draw(Settings().fillRate)) {
      n.OnAdLoadFailedEvent.Raise(adUnitId, ErrorNoFill);
      return;
    }
    // Set before the event, so a handler already finds the ad ready. Each format has one slot:
    // loading a second unit replaces the first, while a failed load leaves an earlier ad in place.
    slot(f).ready = true;
    slot(f).readyUnit = adUnitId;
    n.OnAdLoadedEvent.Raise(adUnitId);
  });
}

void SimulatedAdMediation::Show(AdFormat f, const std::string& adUnitId) {
  ++slot(f).shows;
  std::weak_ptr<bool> alive = life_;
  SdkScheduler::NextFrame([this, alive, f, adUnitId] {
    if (!alive.expired()) Present(f, adUnitId);
  });
}

void SimulatedAdMediation::Present(AdFormat f, const std::string& adUnitId) {
  auto& n = notifications(f);
  auto& s = slot(f);
  // Tested before the slot is touched, so a show refused here leaves the loaded ad ready for
  // later.
  if (onScreen_) {
    n.OnAdDisplayFailedEvent.Raise(adUnitId, ErrorAdOnScreen);
    return;
  }
  if (!s.ready || s.readyUnit != adUnitId) {
    n.OnAdDisplayFailedEvent.Raise(adUnitId, ErrorNotReady);
    return;
  }
  s.ready = false;  // a loaded ad is used up by its show, shown or not
  if (Draw(Settings().displayFailureRate)) {
    n.OnAdDisplayFailedEvent.Raise(adUnitId, ErrorDisplayFailed);
    return;
  }
  onScreen_ = true;
  onScreenFormat_ = f;
  onScreenUnit_ = adUnitId;
  onScreenSince_ = eng::Engine::HasCurrent() ? eng::Engine::Current().time().unscaledTime : 0;
  TakeAudio();
  // Identifies this show to its timer. If ad 1 is closed early and ad 2 is up when the first timer
  // fires, it carries 1 while showId_ is 2, and Close ignores it.
  const unsigned long long id = ++showId_;
  n.OnAdDisplayedEvent.Raise(adUnitId);
  if (!closeByPlayer_) {
    std::weak_ptr<bool> alive = life_;
    SdkScheduler::After(Delay("ad-duration", Settings().adDuration), [this, alive, id] {
      if (!alive.expired()) Close(id, true);
    });
  }
}

void SimulatedAdMediation::CloseAdOnScreen() {
  if (!onScreen_) return;
  if (PlayerTap()) PlayerTap()("close", true);
  const double now = eng::Engine::HasCurrent() ? eng::Engine::Current().time().unscaledTime : 0;
  // The millisecond of slack absorbs timing error: with a duration of 5 s, closing at 4.9995 s
  // counts as watched and at 4.99 s does not.
  Close(showId_, now - onScreenSince_ + 1e-3 >= Settings().adDuration);
}

void SimulatedAdMediation::Close(unsigned long long showId, bool watchedToEnd) {
  if (!onScreen_ || showId != showId_) return;  // closed already
  // The screen is freed and the music resumed before the events, so handlers see the ad as gone.
  // The reward comes before the hidden event, so a listener to the latter already knows whether it
  // was earned.
  onScreen_ = false;
  GiveAudioBack();
  const AdFormat f = onScreenFormat_;
  const std::string unit = onScreenUnit_;
  auto& n = notifications(f);
  if (f == AdFormat::Rewarded && watchedToEnd) n.OnAdReceivedRewardEvent.Raise(unit);
  n.OnAdHiddenEvent.Raise(unit);
}

void SimulatedAdMediation::TakeAudio() {
  // A full-screen ad takes the device's sound as a phone's ad SDK does: the game's music holds
  // while the card shows.
  musicHeld_ = false;
  auto* audio = AudioManager::Behaviour();
  auto* music = audio ? audio->MusicAudioSource(audio->ActiveMusicSourceIndex()) : nullptr;
  // Music that was not playing leaves musicHeld_ false, so closing the ad does not start it.
  if (!music || !music->isPlaying()) return;
  AudioManager::PauseMusic();
  musicHeld_ = true;
}

void SimulatedAdMediation::GiveAudioBack() {
  if (!musicHeld_) return;
  musicHeld_ = false;
  // The audio behaviour may have gone while the ad was up.
  if (AudioManager::Behaviour()) AudioManager::ResumeMusic();
}

void SimulatedAdMediation::CreateBanner(const std::string&, BannerPosition position) {
  bannerCreated_ = true;
  bannerPosition_ = position;
}

void SimulatedAdMediation::ShowBanner(const std::string&) {
  if (!bannerCreated_) {
    eng::Log::Warning("Ad mediation: a banner was shown before it was created");
    return;
  }
  bannerShown_ = true;
}

void SimulatedAdMediation::HideBanner(const std::string&) { bannerShown_ = false; }

void SimulatedAdMediation::ShowMediationDebugger() {
  ++debuggerOpenings_;
  const auto& s = Settings();
  auto state = [](const Slot& sl) { return sl.ready ? std::string("ready") : std::string("not loaded"); };
  // Adding 0.5 before the cast rounds the percentage instead of truncating it: 0.125 gives 12.5,
  // then 13.
  eng::Log::Info(std::string("Mediation debugger: SDK ") + (initialized_ ? "initialized" : "not initialized") +
                 ", key " + (hasSdkKey_ ? "set" : "missing") + ", interstitial " + state(interstitial_) +
                 ", rewarded " + state(rewarded_) + ", fill rate " +
                 std::to_string(static_cast<int>(s.fillRate * 100 + 0.5f)) + "%" +
                 (onScreen_ ? std::string(", ") + FormatName(onScreenFormat_) + " on screen" : std::string()));
}

}  // namespace Orvane::Platform
