// The in-game debug console: actions keyed by label and integer variables with change
// callbacks. Headless runs reach it from the command line; the window shows it as an overlay.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Orvane {

class DebugConsole {
 public:
  // Registers an action; an existing label gets the new operation.
  static void AddAction(const std::string& label, std::function<void()> action);
  static bool RunAction(const std::string& label);  // false when no action has that label
  static std::vector<std::string> ActionLabels();

  // Declares an integer variable (kept if it exists) and adds a change callback to it.
  static void AddVariable(const std::string& name, int defaultValue);
  static void AddVariableCallback(const std::string& name, std::function<void(int)> onChange);
  static bool SetVariable(const std::string& name, int value);  // false when unknown
  static int GetVariable(const std::string& name);              // 0 when unknown
  static std::vector<std::string> VariableNames();
  static void Reset();  // forgets everything (tests)

  // Told of every action run and variable set from outside the console's own operations
  // (an action that runs another is told once): isAction, the label or name, the value.
  static void SetCommandTap(std::function<void(bool isAction, const std::string& name, int value)> tap);
};

}  // namespace Orvane
