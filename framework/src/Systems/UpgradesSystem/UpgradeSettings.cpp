/*
 * Holds an upgrade's level, lock, price and values. Read fills the settings from an asset,
 * InitializeUpgrade then loads the saved state and ties the values to this upgrade, and only after
 * that do the level-dependent methods reflect the player's progress. Every change of level is
 * stored under the upgrade's save key and then announced through OnUpgradeIncrement.
 */
#include "framework/Systems/UpgradesSystem/UpgradeSettings.h"

#include <cstdint>
#include <limits>

#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"
#include "framework/Utilities/Saturating.h"
#include "framework/Utilities/Text/NumberText.h"

namespace Orvane {
namespace {
const std::string& Empty() {
  // The prefix and suffix getters return references, so the fallback has to outlive the call.
  static const std::string e;
  return e;
}
}  // namespace

// --- values ---

float UpgradeValueSettings::Value() const {
  if (!valueProgression) return 0;
  // Without an owner, the value shown is that of level 0.
  return valueProgression->Evaluate(owner ? owner->CurrentLevel() : 0);
}

std::string UpgradeValueSettings::ValueString() const {
  return prefix + GameCurrencyManager::GetDisplayString(Value()) + suffix;
}

std::string UpgradeValueSettings::ProgressString() const {
  return valueProgression ? valueProgression->ProgressString() : std::string();
}

bool UpgradeValueSettings::Read(eng::AssetReader& r, UpgradeValueSettings& s) {
  if (!r.Field("valueName", s.valueName) || !r.Optional("prefix", s.prefix) || !r.Optional("suffix", s.suffix))
    return false;
  s.valueProgression = BaseProgression::ReadInline(r, "valueProgression");
  return s.valueProgression != nullptr;
}

// --- upgrades ---

bool UpgradeSettings::Read(eng::AssetReader& r, UpgradeSettings& s) {
  if (!r.Field("upgradeSaveKey", s.upgradeSaveKey) || !r.Field("upgradeName", s.upgradeName) ||
      !r.Field("maxLevel", s.maxLevel, 0, INT32_MAX) || !r.Optional("isLockedFromTheStart", s.isLockedFromTheStart))
    return false;
  if (r.Has("valueProgressions")) {
    const auto& arr = r.json().at("valueProgressions");
    if (!arr.is_array()) return r.Fail("valueProgressions", "is not a list");
    for (size_t i = 0; i < arr.size(); ++i) {
      auto child = r.Child(arr[i], "valueProgressions[" + std::to_string(i) + "]");
      auto v = std::make_shared<UpgradeValueSettings>();
      // A child reader that recorded an error refuses the entry even when Read returned true.
      if (!UpgradeValueSettings::Read(child, *v) || !child.ok())
        return r.Fail("valueProgressions[" + std::to_string(i) + "]", "is not a valid value");
      s.valueProgressions.push_back(std::move(v));
    }
  }
  if (!r.Has("priceSettings")) return r.Fail("priceSettings", "is missing");
  auto child = r.Child(r.json().at("priceSettings"), "priceSettings");
  auto price = std::make_shared<UpgradePriceSettings>();
  if (!UpgradePriceSettings::Read(child, *price) || !child.ok())
    return r.Fail("priceSettings", "is not valid price settings");
  // The prices paid are those of levels 0 to maxLevel - 2 (the last level is the cap). A price's
  // terms only rise or only fall, so its ends bound them; without a cap the base and growth do.
  if (s.maxLevel >= 2) {
    const float last = price->PriceProgression()->Evaluate(s.maxLevel - 2);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. With
    // maxLevel 5 the level checked is 3, the last one a player pays from.
    if (!(last >= 0 && last <= kMaxPriceTerm))
      return r.Fail("priceSettings", "gives the price " + NumberText::General(last) + " at level " +
                                         std::to_string(s.maxLevel - 2) + ", outside 0 to " +
                                         std::to_string(static_cast<long long>(kMaxPriceTerm)));
  }
  s.priceSettings = std::move(price);
  return true;
}

const std::string& UpgradeSettings::PricePrefix() const {
  return priceSettings ? priceSettings->PricePrefix() : Empty();
}
const std::string& UpgradeSettings::PriceSuffix() const {
  return priceSettings ? priceSettings->PriceSuffix() : Empty();
}

float UpgradeSettings::UpgradePrice() const {
  // An infinite price keeps an upgrade without price settings out of reach of any finite balance.
  if (!priceSettings || !priceSettings->PriceProgression()) return std::numeric_limits<float>::infinity();
  return priceSettings->PriceProgression()->Evaluate(currentLevel);
}

// A maxLevel of 0 means no cap. Otherwise it counts levels from 0: with maxLevel 5 the top level
// is 4, and with 1 the upgrade is maxed from the start.
bool UpgradeSettings::IsMaxed() const { return maxLevel != 0 && currentLevel >= maxLevel - 1; }

void UpgradeSettings::SetIsLocked(bool value) {
  isLocked = value;
  SaveManager::Save(OrvaneSaveKeys::UpgradeLockedStatePrefix + upgradeSaveKey, isLocked);
}

void UpgradeSettings::InitializeUpgrade() {
  currentLevel = SaveManager::Load(OrvaneSaveKeys::UpgradePrefix + upgradeSaveKey, 0);
  // The asset's starting lock applies only until SetIsLocked has stored a state.
  isLocked = SaveManager::Load(OrvaneSaveKeys::UpgradeLockedStatePrefix + upgradeSaveKey, isLockedFromTheStart);
  for (auto& v : valueProgressions)
    if (v) v->Initialize(this);
}

bool UpgradeSettings::IsPurchasable(float currencyAmount) const {
  if (IsMaxed() || isLocked) return false;
  return UpgradePrice() <= currencyAmount;
}

// Raises the level without payment and without looking at the lock; only the cap stops it.
void UpgradeSettings::IncrementUpgrade() {
  if (IsMaxed()) return;
  currentLevel = SaturatingAdd(currentLevel, 1);
  SaveLevel();
  OnUpgradeIncrement.Raise();
}

// The new level is saved inside the callback given to Spend, while currentLevel changes only after
// Spend reports success. Keep that order: UpgradePrice reads currentLevel, and a refused payment
// must leave the level in memory as it was.
bool UpgradeSettings::BuyNextLevel() {
  if (!IsPurchasable(GameCurrencyManager::CurrencyAmount())) return false;
  const int next = SaturatingAdd(currentLevel, 1);
  const bool paid = GameCurrencyManager::Spend(
      UpgradePrice(), [&] { SaveManager::Save(OrvaneSaveKeys::UpgradePrefix + upgradeSaveKey, next); });
  if (!paid) return false;
  currentLevel = next;
  OnUpgradeIncrement.Raise();
  return true;
}

void UpgradeSettings::ResetUpgrade() {
  currentLevel = 0;
  SaveLevel();
  // The same event reports a drop to 0, so handlers should read the level rather than assume it
  // went up by one.
  OnUpgradeIncrement.Raise();
}

void UpgradeSettings::SaveLevel() const {
  SaveManager::Save(OrvaneSaveKeys::UpgradePrefix + upgradeSaveKey, currentLevel);
}

}  // namespace Orvane
