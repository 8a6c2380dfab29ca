// Settings asset "Advertising System/Settings".
#pragma once
#include <memory>
#include <string>

#include "engine/resources.h"
#include "framework/Systems/AdvertisingSystem/AdUnitsSettings.h"

namespace Orvane {

struct AdvertisingSettings {
  std::string appId;                                 // "Application ID": the mediation SDK's key (a secret)
  int firstInterstitialShowDelay = 0;                // seconds; used once, on the very first launch
  int interstitialShowCooldown = 0;                  // seconds of game time between two interstitials
  float adLoadDelay = 0;                             // seconds before a failed load is retried
  std::shared_ptr<AdUnitsSettings> adUnitsSettings;  // may be given inline; else loaded on first use

  const std::string& AppId() const { return appId; }
  int FirstInterstitialShowDelay() const { return firstInterstitialShowDelay; }
  int InterstitialShowCooldown() const { return interstitialShowCooldown; }
  float AdLoadDelay() const { return adLoadDelay; }
  // The ad units: the inline ones, or "Advertising System/Android Live Ads", loaded once and kept
  // here. Without either, empty identifiers (after one error line).
  const AdUnitsSettings& UnitsSettings();

  static bool Read(eng::AssetReader& r, AdvertisingSettings& s);
};

}  // namespace Orvane
