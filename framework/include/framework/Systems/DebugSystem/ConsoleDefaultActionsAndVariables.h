// The debug console's default vocabulary: the reset action and the "Money Amount" and "Level"
// variables.
#pragma once
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class ConsoleDefaultActionsAndVariables {
 public:
  static constexpr const char* ResetGameLabel = "Reset Game (Restart Required)";
  static constexpr const char* MoneyAmount = "Money Amount";  // int variable, default 0
  static constexpr const char* Level = "Level";               // int variable, default 0

  // Declares the two variables, registers the reset action and the variables' callbacks.
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{};

  // Adds the variable's value to the currency balance (each change adds the new value again).
  static void AddMoney(int moneyVariable);
  static void SetLevel(int levelVariable);  // publishes LevelSetEvent{levelVariable}
  static void ResetGame();                  // deletes every persisted key, then quits
};

}  // namespace Orvane
