/*
 * Binds an interface button to one upgrade. Initialize subscribes to the upgrade's increment event
 * and to the click, then creates one row per upgrade value. A click asks the upgrade to buy its
 * next level, and the event raised by a purchase comes back to refresh the texts. Whether the
 * button can be clicked is worked out again in each Update, because the balance can change without
 * this upgrade raising its event.
 */
#include "framework/Systems/UpgradesSystem/UpgradeButton.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"

namespace Orvane {

void UpgradeButton::Awake() {
  if (upgradeSettings) Initialize(upgradeSettings);
}

void UpgradeButton::Initialize(std::shared_ptr<UpgradeSettings> settings) {
  // The button keeps the first settings it accepts. A later call returns here, so the handlers are
  // not added twice and the rows are not created again.
  if (isInitialized || !settings) return;
  upgradeSettings = std::move(settings);
  upgradeSettings->OnUpgradeIncrement.Add(this, &UpgradeButton::UpdateInterface);
  if (eng::Button* button = upgradeButton.get()) button->onClick.Add(this, &UpgradeButton::OnUpgradeClick);
  else eng::Log::Error("UpgradeButton on '" + name() + "' has no button to click");
  upgradeValues.clear();
  const auto& values = upgradeSettings->UpgradeValueProgressions();
  if (!values.empty() && !upgradeValueTemplate)
    eng::Log::Error("UpgradeButton on '" + name() + "' has no value row template for the values of '" +
                    upgradeSettings->UpgradeName() + "'");
  if (upgradeValueTemplate) {
    eng::Object* parent = upgradeValuesParent ? upgradeValuesParent.get() : &gameObject();
    for (size_t i = 0; i < values.size(); ++i) {
      eng::Object* row = eng::Instantiate(*upgradeValueTemplate, parent);
      auto* value = row->GetComponent<InterfaceUpgradeValue>();
      if (!value)
        eng::Log::Error("The value row template '" + upgradeValueTemplate->name + "' carries no InterfaceUpgradeValue");
      // A row without the component is still added as a null entry, so that row i stays matched to
      // value i; UpdateInterface skips it.
      upgradeValues.emplace_back(value);
    }
  }
  UpdateInterface();
  isInitialized = true;
}

void UpgradeButton::UpdateInterface() {
  if (!upgradeSettings) return;
  const UpgradeSettings& s = *upgradeSettings;
  if (auto* t = upgradeNameText.get()) t->text = s.UpgradeName();
  // Levels are counted from 0 but shown from 1: a stored level of 0 reads "Level 1".
  if (auto* t = levelText.get()) t->text = "Level " + std::to_string(s.CurrentLevel() + 1);
  if (auto* t = priceText.get())
    t->text = s.PricePrefix() + GameCurrencyManager::GetDisplayString(s.UpgradePrice()) + s.PriceSuffix();
  UpdateButtonState();
  const auto& values = s.UpgradeValueProgressions();
  for (size_t i = 0; i < upgradeValues.size() && i < values.size(); ++i)
    if (InterfaceUpgradeValue* row = upgradeValues[i].get(); row && values[i]) row->Setup(*values[i]);
}

void UpgradeButton::UpdateButtonState() {
  if (eng::Button* button = upgradeButton.get())
    button->interactable = upgradeSettings->IsPurchasable(GameCurrencyManager::CurrencyAmount());
}

void UpgradeButton::Update() {
  if (isInitialized) UpdateButtonState();
}

void UpgradeButton::OnUpgradeClick() {
  if (!upgradeSettings) return;
  // The clickable state is a frame old: the purchase checks again, and a kill at any moment
  // leaves both the level and the balance from before it or both from after it.
  upgradeSettings->BuyNextLevel();
}

void UpgradeButton::OnDestroy() {
  // isInitialized is set only after upgradeSettings was, so the pointer needs no check of its own
  // below.
  if (!isInitialized) return;
  upgradeSettings->OnUpgradeIncrement.Remove(this, &UpgradeButton::UpdateInterface);
  if (eng::Button* button = upgradeButton.get()) button->onClick.Remove(this, &UpgradeButton::OnUpgradeClick);
}

}  // namespace Orvane
