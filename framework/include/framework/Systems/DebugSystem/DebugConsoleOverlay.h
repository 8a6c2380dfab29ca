// The in-game debug console's overlay object ("Debug Console"): it opens and closes with the
// back-quote key and offers the console's actions and variables to whatever draws it. It stays
// across scene loads.
#pragma once
#include <string>
#include <vector>

#include "engine/component.h"

namespace Orvane {

class DebugConsoleOverlay : public eng::Component {
 public:
  void Awake() override;   // keeps the overlay across scene loads
  void Update() override;  // the back-quote key toggles the overlay

  bool IsOpen() const { return isOpen; }
  void SetOpen(bool open) { isOpen = open; }

  // What the console offers right now (labels and names in registration order).
  std::vector<std::string> Actions() const;
  std::vector<std::pair<std::string, int>> Variables() const;
  bool Run(const std::string& label) const;            // false when there is no such action
  bool Set(const std::string& name, int value) const;  // false when there is no such variable

 private:
  bool isOpen = false;
};

}  // namespace Orvane
