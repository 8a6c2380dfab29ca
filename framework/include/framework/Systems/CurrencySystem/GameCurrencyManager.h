// The soft-currency balance: earned in play, spent in the shop, saved at every change (and again
// at every go-offline notice), shown in short form with unit suffixes.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/resources.h"
#include "framework/OrvaneContext.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

// One abbreviation unit: numbers from `amount` on show as multiples of it with `suffix`.
struct CurrencyDisplaySettings {
  std::string suffix;
  float amount = 1;
  const std::string& Suffix() const { return suffix; }
  float Amount() const { return amount; }
};

// Settings asset "Game Currency System/Settings".
struct GameCurrencySettings {
  std::vector<CurrencyDisplaySettings> currencyDisplaySettings;  // ascending by amount
  const std::vector<CurrencyDisplaySettings>& DisplaySettings() const { return currencyDisplaySettings; }
  static bool Read(eng::AssetReader& r, GameCurrencySettings& s);
};

class GameCurrencyManager {
 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{Deps<PubSubManager, OfflineManager>()};

  static float CurrencyAmount() { return S().currencyAmount; }
  // Gains (scaled by the multiplier) and spending; never below 0; saved at once; always announces.
  static void SetCurrencyAmount(float value);
  // Takes price from the balance in one store transaction together with whatever `alongside`
  // saves (a purchase: what was bought and the balance land together or not at all). False, with
  // the balance and the store as they were, when the balance is below price or the store refused.
  static bool Spend(float price, const std::function<void()>& alongside = {});
  static float CurrencyMultiplier() { return S().currencyMultiplier; }
  static void SetCurrencyMultiplier(float m) { S().currencyMultiplier = m; }
  static float SessionCurrencyAmount() { return S().sessionCurrencyAmount; }
  static void ResetSessionCurrencyAmount() { S().sessionCurrencyAmount = 0; }

  static void SubscribeOnOffline();  // adds the saver to the go-offline notice again
  static std::string GetDisplayString(float number);
  static const std::string& DisplayString() { return S().displayString; }

  // (amount, deltaAmount); created holding one do-nothing handler.
  static inline FrameworkEvent<float, float> OnGameCurrencyChange;

 private:
  static float Apply(float value);  // the new balance, held and saved; returns the change (no notice)
  static void SaveCurrencyAmount();
  struct State {
    std::shared_ptr<GameCurrencySettings> settings;
    float currencyAmount = 0;
    float currencyMultiplier = 0;
    float sessionCurrencyAmount = 0;
    std::string displayString;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
