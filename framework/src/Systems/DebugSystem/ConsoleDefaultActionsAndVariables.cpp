/*
 * Fills the debug console with its default entries: two integer variables whose callbacks change
 * the money and publish a level event, and an action that resets the game.
 */
#include "framework/Systems/DebugSystem/ConsoleDefaultActionsAndVariables.h"

#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"

namespace Orvane {

void ConsoleDefaultActionsAndVariables::Initialize() {
  DebugConsole::AddVariable(MoneyAmount, 0);
  DebugConsole::AddVariable(Level, 0);
  DebugConsole::AddAction(ResetGameLabel, &ResetGame);
  DebugConsole::AddVariableCallback(MoneyAmount, &AddMoney);
  DebugConsole::AddVariableCallback(Level, &SetLevel);
}

// The value is added to the balance, not set as the balance. With 100 held, 50 gives 150 at a
// multiplier of 1 and 200 at 2, while -150 stops at 0.
void ConsoleDefaultActionsAndVariables::AddMoney(int moneyVariable) {
  GameCurrencyManager::SetCurrencyAmount(GameCurrencyManager::CurrencyAmount() + static_cast<float>(moneyVariable));
}

void ConsoleDefaultActionsAndVariables::SetLevel(int levelVariable) {
  PubSubManager::Publish(LevelSetEvent{levelVariable});
}

void ConsoleDefaultActionsAndVariables::ResetGame() {
  // Values loaded earlier are still in memory after the wipe, so the game quits instead of playing
  // on with them.
  SaveManager::DeleteAll();
  Platform::Device().Quit();
}

}  // namespace Orvane
