// A ready-made purchase button for one upgrade: shows its name, level, price and values, is
// clickable while the upgrade is purchasable with the current balance, and buys the next level.
#pragma once
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/prefab.h"
#include "engine/ui.h"
#include "framework/Systems/UpgradesSystem/InterfaceUpgradeValue.h"
#include "framework/Systems/UpgradesSystem/UpgradeSettings.h"

namespace Orvane {

class UpgradeButton : public eng::Component {
 public:
  std::shared_ptr<UpgradeSettings> upgradeSettings;  // may be left empty and given to Initialize
  eng::Ref<eng::Text> upgradeNameText;
  eng::Ref<eng::Text> levelText;
  eng::Ref<eng::Text> priceText;
  const eng::Prefab* upgradeValueTemplate = nullptr;  // a value row: its root carries an InterfaceUpgradeValue
  eng::Ref<eng::Object> upgradeValuesParent;          // where the value rows go
  eng::Ref<eng::Button> upgradeButton;                // the clickable

  void Awake() override;      // initializes with upgradeSettings when it is set
  void Update() override;     // clickable exactly while the upgrade is purchasable
  void OnDestroy() override;  // stops listening to the upgrade and the button

  // Binds the button to settings once: listens to its level changes and to clicks, creates one
  // value row per value, and shows everything. Nothing when already initialized or settings is
  // empty.
  void Initialize(std::shared_ptr<UpgradeSettings> settings);
  // Pays the price from the currency balance and raises the level; nothing when the upgrade is
  // not purchasable with the balance right now.
  void OnUpgradeClick();
  // Refreshes the labels, the clickable state and the value rows.
  void UpdateInterface();

  bool IsInitialized() const { return isInitialized; }
  // The value rows in value order (null where the row template carried no row component).
  const std::vector<eng::Ref<InterfaceUpgradeValue>>& UpgradeValues() const { return upgradeValues; }

 private:
  void UpdateButtonState();
  std::vector<eng::Ref<InterfaceUpgradeValue>> upgradeValues;
  bool isInitialized = false;
};

}  // namespace Orvane
