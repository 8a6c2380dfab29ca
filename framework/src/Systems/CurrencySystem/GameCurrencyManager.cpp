#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"

#include <cfloat>
#include <cmath>

#include "engine/kvstore.h"
#include "engine/log.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"
#include "framework/Utilities/Saturating.h"
#include "framework/Utilities/Text/NumberText.h"

namespace Orvane {

bool GameCurrencySettings::Read(eng::AssetReader& r, GameCurrencySettings& s) {
  if (!r.Has("currencyDisplaySettings") || !r.json().at("currencyDisplaySettings").is_array())
    return r.Fail("currencyDisplaySettings", "is missing or not a list");
  const auto& arr = r.json().at("currencyDisplaySettings");
  for (size_t i = 0; i < arr.size(); ++i) {
    auto child = r.Child(arr[i], "currencyDisplaySettings[" + std::to_string(i) + "]");
    CurrencyDisplaySettings d;
    if (!child.Field("suffix", d.suffix) || !child.Field("amount", d.amount, FLT_MIN, FLT_MAX))
      return r.Fail("currencyDisplaySettings", "has a bad entry");
    s.currencyDisplaySettings.push_back(d);
  }
  return true;
}

void GameCurrencyManager::Initialize() {
  S().settings = eng::Resources::Load<GameCurrencySettings>(OrvaneResourcesPaths::GameCurrencySettings);
  S().currencyMultiplier = 1;
  S().currencyAmount = SaveManager::Load(OrvaneSaveKeys::CurrencyAmount, 0.f);
  OfflineManager::OnGoToOffline.Add(&SaveCurrencyAmount);
}

void GameCurrencyManager::SetCurrencyAmount(float value) {
  const float delta = Apply(value);
  OnGameCurrencyChange.Raise(S().currencyAmount, delta);
}

float GameCurrencyManager::Apply(float value) {
  float v = std::max(value, 0.f);
  float delta = v - S().currencyAmount;
  if (delta > 0) delta *= S().currencyMultiplier;
  const float sum = S().currencyAmount + delta;
  const float held = SaturatingBalance(sum, S().currencyAmount);  // never past FLT_MAX, never NaN
  if (held != sum) delta = held - S().currencyAmount;
  S().sessionCurrencyAmount += delta;
  S().currencyAmount = held;
  // Every payout and every spend is durable when it happens: a kill or a power cut never hands
  // out a pack for free or loses what was paid out.
  SaveManager::Save(OrvaneSaveKeys::CurrencyAmount, S().currencyAmount);
  return delta;
}

bool GameCurrencyManager::Spend(float price, const std::function<void()>& alongside) {
  if (S().currencyAmount < price) return false;
  const float balance = S().currencyAmount, session = S().sessionCurrencyAmount;
  eng::KvStore::Batch batch(eng::KvStore::Default(), "spending of " + NumberText::General(price));
  if (!batch.active()) return false;
  if (alongside) alongside();
  const float delta = Apply(S().currencyAmount - price);
  if (!batch.Commit()) {
    // Nothing reached the store: the balance stays what the store still holds, and the listeners
    // (the labels, the purchase sound) never hear of a spend that did not happen.
    S().currencyAmount = balance;
    S().sessionCurrencyAmount = session;
    return false;
  }
  OnGameCurrencyChange.Raise(S().currencyAmount, delta);
  return true;
}

void GameCurrencyManager::SubscribeOnOffline() { OfflineManager::OnGoToOffline.Add(&SaveCurrencyAmount); }

void GameCurrencyManager::SaveCurrencyAmount() {
  eng::Log::Info("save " + NumberText::General(S().currencyAmount));
  SaveManager::Save(OrvaneSaveKeys::CurrencyAmount, S().currencyAmount);
}

std::string GameCurrencyManager::GetDisplayString(float number) {
  std::string text;
  // What the whole-number text shows: a number just below a unit that rounds up to it (999.5)
  // is shown in that unit, from the rounded number, rather than as "1000".
  float shown = number;
  if (number >= 0.1f && std::fabs(number) < 1.f) {
    text = " " + NumberText::OneDecimal(number);
  } else {
    text = NumberText::Whole(number);
    shown = std::max(number, static_cast<float>(std::round(static_cast<double>(number))));
  }
  if (S().settings) {
    const auto& units = S().settings->DisplaySettings();
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
      if (it->amount <= shown) {
        float q = (it->amount <= number ? number : shown) * 10.f / it->amount;
        const double quotient = std::trunc(static_cast<double>(q)) / 10.0;
        text = NumberText::OneDecimal(quotient) + it->suffix;
        break;
      }
    }
  } else {
    eng::Log::Error("Game Currency System settings are not loaded; showing the plain number");
  }
  S().displayString = text;
  return text;
}

}  // namespace Orvane
