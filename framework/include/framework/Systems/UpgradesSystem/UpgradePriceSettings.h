// The price of an upgrade: a progression of its level, shown between a prefix and a suffix.
#pragma once
#include <memory>
#include <string>

#include "framework/Utilities/Progressions/BaseProgression.h"

namespace Orvane {

struct UpgradePriceSettings {
  std::string pricePrefix;                            // "Price prefix"
  std::string priceSuffix;                            // "Price suffix"
  std::shared_ptr<BaseProgression> priceProgression;  // "Progression used for price"

  const std::string& PricePrefix() const { return pricePrefix; }
  const std::string& PriceSuffix() const { return priceSuffix; }
  const BaseProgression* PriceProgression() const { return priceProgression.get(); }

  // {"pricePrefix":..,"priceSuffix":..,"priceProgression":{..}}; the progression is required.
  static bool Read(eng::AssetReader& r, UpgradePriceSettings& s) {
    if (!r.Optional("pricePrefix", s.pricePrefix) || !r.Optional("priceSuffix", s.priceSuffix)) return false;
    s.priceProgression = BaseProgression::ReadInline(r, "priceProgression", true);
    return s.priceProgression != nullptr;
  }
};

}  // namespace Orvane
