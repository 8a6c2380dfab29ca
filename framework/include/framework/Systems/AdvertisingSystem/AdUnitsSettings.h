// Settings asset of the ad-unit identifiers ("Advertising System/Android Live Ads").
#pragma once
#include <string>

#include "engine/resources.h"

namespace Orvane {

struct AdUnitsSettings {
  std::string bannerAdUnit;        // "Banner Ad Unit ID"
  std::string interstitialAdUnit;  // "Interstitial Ad Unit ID"
  std::string rewardedAdUnit;      // "Rewarded Video Ad Unit ID"

  const std::string& BannerAdUnit() const { return bannerAdUnit; }
  const std::string& InterstitialAdUnit() const { return interstitialAdUnit; }
  const std::string& RewardedAdUnit() const { return rewardedAdUnit; }

  static bool Read(eng::AssetReader& r, AdUnitsSettings& s) {
    return r.Field("bannerAdUnit", s.bannerAdUnit) && r.Field("interstitialAdUnit", s.interstitialAdUnit) &&
           r.Field("rewardedAdUnit", s.rewardedAdUnit);
  }
};

}  // namespace Orvane
