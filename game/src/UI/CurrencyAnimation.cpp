/*
 * Keeps a text showing the formatted currency balance, written when the object is enabled and
 * again on each currency change.
 */
#include "game/UI/CurrencyAnimation.h"

#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"

namespace ringmerge {

using Orvane::GameCurrencyManager;

void CurrencyAnimation::Awake() {
  connections_ += GameCurrencyManager::OnGameCurrencyChange.Add(this, &CurrencyAnimation::UpdateCurrency);
}
void CurrencyAnimation::OnEnable() {
  lastShownValue = GameCurrencyManager::CurrencyAmount();
  if (text) text->text = GameCurrencyManager::GetDisplayString(lastShownValue);
}

// Both event arguments are ignored; the balance is read afresh from the manager.
void CurrencyAnimation::UpdateCurrency(float, float) {
  if (text) text->text = GameCurrencyManager::GetDisplayString(GameCurrencyManager::CurrencyAmount());
}

}  // namespace ringmerge
