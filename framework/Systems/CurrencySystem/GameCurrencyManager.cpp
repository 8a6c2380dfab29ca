/*
 * Keeps the player's currency as a float, applies a multiplier to gains and formats amounts with
 * unit suffixes. The amount is loaded at initialization and written back when the offline event is
 * raised, not on each change.
 */
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"

#include <cfloat>
#include <cmath>

#include "engine/log.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"
#include "framework/Utilities/Text/NumberText.h"

namespace Orvane {

bool GameCurrencySettings::Read(eng::AssetReader& r, GameCurrencySettings& s) {
  if (!r.Has("currencyDisplaySettings") || !r.json().at("currencyDisplaySettings").is_array())
    return r.Fail("currencyDisplaySettings", "is missing or not a list");
  const auto& arr = r.json().at("currencyDisplaySettings");
  for (size_t i = 0; i < arr.size(); ++i) {
    auto child = r.Child(arr[i], "currencyDisplaySettings[" + std::to_string(i) + "]");
    CurrencyDisplaySettings d;
    // The lower bound FLT_MIN is positive, which keeps zero out of the division in
    // GetDisplayString.
    if (!child.Field("suffix", d.suffix) || !child.Field("amount", d.amount, FLT_MIN, FLT_MAX))
      return r.Fail("currencyDisplaySettings", "has a bad entry");
    s.currencyDisplaySettings.push_back(d);
  }
  return true;
}

void GameCurrencyManager::Initialize() {
  settings = eng::Resources::Load<GameCurrencySettings>(OrvaneResourcesPaths::GameCurrencySettings);
  currencyMultiplier = 1;
  currencyAmount = SaveManager::Load(OrvaneSaveKeys::CurrencyAmount, 0.f);
  OfflineManager::OnGoToOffline.Add(&SaveCurrencyAmount);
}

void GameCurrencyManager::SetCurrencyAmount(float value) {
  float v = std::max(value, 0.f);
  float delta = v - currencyAmount;
  // The multiplier applies to gains only, so the result can differ from the value passed in. With
  // 100 held and a multiplier of 2, setting 150 adds 100 and gives 200, while setting 70 gives 70.
  if (delta > 0) delta *= currencyMultiplier;
  sessionCurrencyAmount += delta;
  currencyAmount += delta;
  OnGameCurrencyChange.Raise(currencyAmount, delta);
}

void GameCurrencyManager::SubscribeOnOffline() { OfflineManager::OnGoToOffline.Add(&SaveCurrencyAmount); }

void GameCurrencyManager::SaveCurrencyAmount() {
  eng::Log::Info("save " + NumberText::General(currencyAmount));
  SaveManager::Save(OrvaneSaveKeys::CurrencyAmount, currencyAmount);
}

std::string GameCurrencyManager::GetDisplayString(float number) {
  std::string text;
  if (number >= 0.1f && std::fabs(number) < 1.f)
    text = " " + NumberText::OneDecimal(number);
  else
    text = NumberText::Whole(number);
  if (settings) {
    const auto& units = settings->DisplaySettings();
    // Walks from the end and takes the first unit that fits, so the list must be in ascending
    // order for the largest one to win.
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
      if (it->amount <= number) {
        float q = number * 10.f / it->amount;
        // Truncates to one decimal instead of rounding, so an amount is not overstated: 1990 with
        // a unit of 1000 gives 19.9, then 19, then 1.9.
        double shown = std::trunc(static_cast<double>(q)) / 10.0;
        text = NumberText::OneDecimal(shown) + it->suffix;
        break;
      }
    }
  } else {
    eng::Log::Error("Game Currency System settings are not loaded; showing the plain number");
  }
  displayString = text;
  return text;
}

}  // namespace Orvane
