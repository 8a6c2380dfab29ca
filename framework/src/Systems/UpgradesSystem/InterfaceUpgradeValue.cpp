/*
 * Fills one row of upgrade value texts from its settings. A text that is not assigned is skipped,
 * so a row may show fewer parts.
 */
#include "framework/Systems/UpgradesSystem/InterfaceUpgradeValue.h"

#include "framework/Systems/UpgradesSystem/UpgradeValueSettings.h"

namespace Orvane {

void InterfaceUpgradeValue::Setup(const UpgradeValueSettings& settings) {
  if (auto* t = valueNameText.get()) t->text = settings.ValueName();
  if (auto* t = valueText.get()) t->text = settings.ValueString();
  if (auto* t = valueProgressText.get()) t->text = settings.ProgressString();
}

}  // namespace Orvane
