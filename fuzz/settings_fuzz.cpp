// Every settings reader on arbitrary JSON: the first byte picks the reader, the rest is the
// asset's text. A reader may refuse the asset; it must not crash, hang or read out of range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/json_text.h"
#include "engine/resources.h"
#include "framework/Platform/AdMediationService.h"
#include "framework/Systems/AdvertisingSystem/AdvertisingSettings.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsSettings.h"
#include "framework/Systems/AnalyticsSystem/AppMetricaActivation.h"
#include "framework/Systems/AnalyticsSystem/AppsFlyerManager.h"
#include "framework/Systems/CreativeSystem/ScreenshotSettings.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/GraphicsSystem/GraphicsQualitySettings.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/PoolingSystem/PoolingSettings.h"
#include "framework/Systems/RankingSystem/RankSettings.h"
#include "framework/Systems/StoreReviewSystem/StoreReviewSettings.h"
#include "framework/Systems/UpgradesSystem/UpgradeSettings.h"
#include "framework/Systems/UpgradesSystem/UpgradesSystemSettings.h"
#include "framework/Utilities/Progressions/ArithmeticProgression.h"
#include "framework/Utilities/Progressions/GeometricProgression.h"
#include "fuzz_support.h"
#include "game/Packs/Colors.h"

namespace {

// Serves the types that have no further rule to check: the result is dropped, and only a crash, a
// hang or a sanitizer report counts.
template <class T>
bool Read(const nlohmann::json& j) {
  T out;
  eng::AssetReader r(j, "fuzz.json");
  return T::Read(r, out) && r.ok();
}

// What a read that succeeded must hold, whatever the input.
void CheckUpgrade(const nlohmann::json& j) {
  Orvane::UpgradeSettings u;
  eng::AssetReader r(j, "fuzz.json");
  // A refused asset is a valid outcome; the checks below apply only to what was accepted in full.
  if (!Orvane::UpgradeSettings::Read(r, u) || !r.ok()) return;
  if (u.maxLevel < 0) __builtin_trap();
  const float price = u.UpgradePrice();
  // The negated comparison catches NaN as well, while the infinite price of an upgrade without
  // price settings passes.
  if (!(price >= 0)) __builtin_trap();  // a price is never negative (nor NaN)
  // The texts are built only to run the evaluation and formatting code on accepted numbers.
  for (auto& v : u.UpgradeValueProgressions()) (void)v->ValueString();
}

// An accepted list must give every pack a price of at least 0, 14 or more colours, and channels
// within 0 to 1, both in the stored colours and in those looked up by value.
void CheckColors(const nlohmann::json& j) {
  ringmerge::ColorList list;
  eng::AssetReader r(j, "fuzz.json");
  if (!ringmerge::ColorList::Read(r, list) || !r.ok()) return;
  for (auto& p : list.ColorArray()) {
    if (p.price < 0 || p.colors.size() < 14) __builtin_trap();
    // NaN fails every comparison here, so it counts as out of range.
    auto inRange = [](const eng::Color& c) {
      return c.r >= 0 && c.r <= 1 && c.g >= 0 && c.g <= 1 && c.b >= 0 && c.b <= 1 && c.a >= 0 && c.a <= 1;
    };
    for (auto& c : p.colors)
      if (!inRange(c)) __builtin_trap();
    // Every value has a label colour, however short (or missing) the list of them.
    for (int v = -15; v <= 30; ++v)
      if (!inRange(p.LabelColor(v)) || !inRange(p.PieceColor(v))) __builtin_trap();
  }
}

// Accepted delays must be finite and not negative, and accepted rates must lie within 0 to 1.
void CheckMediation(const nlohmann::json& j) {
  Orvane::Platform::SimulatedMediationSettings s;
  eng::AssetReader r(j, "fuzz.json");
  if (!Orvane::Platform::SimulatedMediationSettings::Read(r, s) || !r.ok()) return;
  // Infinity would pass the first comparison, so it needs its own test.
  for (float x : {s.initDelay, s.loadDelay, s.adDuration})
    if (!(x >= 0 && std::isfinite(x))) __builtin_trap();
  // Both bounds are finite, so this range alone turns away NaN and infinity.
  for (float x : {s.fillRate, s.displayFailureRate})
    if (!(x >= 0 && x <= 1)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no reader to pick, and size - 1 would wrap round to a huge
  // length.
  if (size < 1) return 0;
  // Parsed as the asset loader parses: with the nesting bound.
  const auto parsed = eng::ParseJson(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (!parsed) return 0;
  const nlohmann::json& j = *parsed;
  // The divisor must equal the number of cases: a first byte of 20 gives 2, the AppsFlyer
  // settings. A reader added as case 18 is never reached until the divisor grows, and changing it
  // makes saved inputs pick other readers.
  switch (data[0] % 18) {
    case 0: Read<Orvane::AnalyticsSettings>(j); break;
    case 1: Read<Orvane::AppMetricaSettings>(j); break;
    case 2: Read<Orvane::AppsFlyerSettings>(j); break;
    case 3: Read<Orvane::OfflineSettings>(j); break;
    case 4: CheckColors(j); break;
    case 5: Read<Orvane::RankSettings>(j); break;
    case 6: Read<Orvane::ScreenshotSettings>(j); break;
    case 7: CheckMediation(j); break;
    case 8: Read<Orvane::AdvertisingSettings>(j); break;
    case 9: Read<Orvane::AdUnitsSettings>(j); break;
    case 10: Read<Orvane::PoolingSettings>(j); break;
    case 11: Read<Orvane::StoreReviewSettings>(j); break;
    case 12: Read<Orvane::UpgradesSystemSettings>(j); break;
    case 13: CheckUpgrade(j); break;
    case 14: Read<Orvane::GameCurrencySettings>(j); break;
    case 15: Read<Orvane::GraphicsQualitySettings>(j); break;
    // Read passes no price argument, so the progressions are tried here with its default.
    case 16: Read<Orvane::ArithmeticProgression>(j); break;
    case 17: Read<Orvane::GeometricProgression>(j); break;
  }
  // Refusals may log, and one process runs many inputs, so the lines are dropped before the next.
  fuzz_support::QuietLog();
  return 0;
}
