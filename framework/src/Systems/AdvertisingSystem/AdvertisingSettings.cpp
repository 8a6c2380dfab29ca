/*
 * Reads the advertising asset and hands out its ad-unit settings, which come from the asset itself
 * or from a fallback resource on first use. Read stops at the first bad field, so a failed read
 * can leave the object partly filled.
 */
#include "framework/Systems/AdvertisingSystem/AdvertisingSettings.h"

#include "engine/log.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

bool AdvertisingSettings::Read(eng::AssetReader& r, AdvertisingSettings& s) {
  // Seconds, at most a year each (the first show waits for both delays added).
  constexpr int kYear = 365 * 24 * 3600;
  if (!r.Field("appId", s.appId) || !r.Field("firstInterstitialShowDelay", s.firstInterstitialShowDelay, 0, kYear) ||
      !r.Field("interstitialShowCooldown", s.interstitialShowCooldown, 0, kYear) ||
      !r.Field("adLoadDelay", s.adLoadDelay, 0, 86400))
    return false;
  if (r.Has("adUnitsSettings")) {
    auto child = r.Child(r.json().at("adUnitsSettings"), "adUnitsSettings");
    // Parsed into a fresh object and attached only on success, so a bad entry never replaces the
    // current units.
    auto units = std::make_shared<AdUnitsSettings>();
    if (!AdUnitsSettings::Read(child, *units)) return r.Fail("adUnitsSettings", "is not a valid ad-units entry");
    s.adUnitsSettings = std::move(units);
  }
  return true;
}

// The result is kept, so the fallback load and its error happen once; the empty settings give the
// returned reference something to point at.
const AdUnitsSettings& AdvertisingSettings::UnitsSettings() {
  if (!adUnitsSettings) {
    adUnitsSettings = eng::Resources::Load<AdUnitsSettings>(OrvaneResourcesPaths::AndroidLiveAds);
    if (!adUnitsSettings) {
      eng::Log::Error("Advertising System: no ad units are configured; no ad will be requested");
      adUnitsSettings = std::make_shared<AdUnitsSettings>();
    }
  }
  return *adUnitsSettings;
}

}  // namespace Orvane
