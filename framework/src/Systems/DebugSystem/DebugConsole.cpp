/*
 * Keeps the debug console's named actions and integer variables in the context's state and runs
 * them on request. Names are found by a linear search, and the lists come back in order of
 * registration. Running an action or setting a variable opens a CommandScope, which tells the
 * optional tap before the command does its work.
 */
#include "framework/Systems/DebugSystem/DebugConsole.h"

#include <map>

#include "framework/OrvaneContext.h"

namespace Orvane {
namespace {
struct Variable {
  int value = 0;
  std::vector<std::function<void(int)>> callbacks;
};
struct ConsoleState {
  std::vector<std::pair<std::string, std::function<void()>>> actions;
  std::vector<std::pair<std::string, Variable>> variables;
  std::function<void(bool, const std::string&, int)> tap;
  int depth = 0;  // commands running now: only the outermost is told
};
ConsoleState& S() { return OrvaneContext::StateOf<ConsoleState>(); }
// The pointer leads into the variables vector, so adding a variable can invalidate it.
Variable* FindVar(const std::string& name) {
  for (auto& [n, v] : S().variables)
    if (n == name) return &v;
  return nullptr;
}
// Tells the tap of an outermost command and keeps the depth for the command's duration.
struct CommandScope {
  CommandScope(bool isAction, const std::string& name, int value) {
    // The depth rises before the tap is called, so commands the tap runs are not told. When an
    // action sets a variable, the action sees depth 0 and is told; the variable sees 1 and is not.
    if (S().depth++ == 0 && S().tap) S().tap(isAction, name, value);
  }
  ~CommandScope() { --S().depth; }
};
}  // namespace

void DebugConsole::SetCommandTap(std::function<void(bool, const std::string&, int)> tap) { S().tap = std::move(tap); }

// A known label keeps its place in the list and gets the new action.
void DebugConsole::AddAction(const std::string& label, std::function<void()> action) {
  for (auto& [l, a] : S().actions)
    if (l == label) {
      a = std::move(action);
      return;
    }
  S().actions.emplace_back(label, std::move(action));
}

// True means the label was found, even if its action is empty.
bool DebugConsole::RunAction(const std::string& label) {
  for (auto& [l, a] : S().actions)
    if (l == label) {
      CommandScope scope(true, label, 0);
      auto copy = a;  // the action may replace itself
      if (copy) copy();
      return true;
    }
  return false;
}

std::vector<std::string> DebugConsole::ActionLabels() {
  std::vector<std::string> out;
  for (auto& [l, a] : S().actions) out.push_back(l);
  return out;
}

void DebugConsole::AddVariable(const std::string& name, int defaultValue) {
  // Unlike AddAction, a repeat changes nothing: the variable keeps its value and callbacks.
  if (FindVar(name)) return;
  S().variables.emplace_back(name, Variable{defaultValue, {}});
}

void DebugConsole::AddVariableCallback(const std::string& name, std::function<void(int)> onChange) {
  if (!FindVar(name)) AddVariable(name, 0);
  // Callbacks accumulate, so one that is added twice runs twice.
  FindVar(name)->callbacks.push_back(std::move(onChange));
}

bool DebugConsole::SetVariable(const std::string& name, int value) {
  Variable* v = FindVar(name);
  if (!v) return false;
  CommandScope scope(false, name, value);
  // Stored before the callbacks run, so GetVariable gives them the new value. They run even when
  // the value is unchanged.
  v->value = value;
  // Copied because a callback may register more callbacks or variables, which could move the list
  // being walked.
  auto callbacks = v->callbacks;
  for (auto& cb : callbacks) cb(value);
  return true;
}

int DebugConsole::GetVariable(const std::string& name) {
  Variable* v = FindVar(name);
  // An unknown name reads as 0, just like a variable that holds 0.
  return v ? v->value : 0;
}

std::vector<std::string> DebugConsole::VariableNames() {
  std::vector<std::string> out;
  for (auto& [n, v] : S().variables) out.push_back(n);
  return out;
}

void DebugConsole::Reset() {
  // The tap is carried over the reset, while actions and variables are dropped.
  auto tap = std::move(S().tap);
  S() = ConsoleState{};
  S().tap = std::move(tap);
}

}  // namespace Orvane
