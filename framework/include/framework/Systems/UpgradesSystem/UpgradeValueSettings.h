// One named value of an upgrade (a speed, a capacity, ...): a progression of the owning
// upgrade's level, shown between a prefix and a suffix.
#pragma once
#include <memory>
#include <string>

#include "framework/Utilities/Progressions/BaseProgression.h"

namespace Orvane {

class UpgradeSettings;

class UpgradeValueSettings {
 public:
  std::string valueName;                              // "The upgrade value name"
  std::string prefix;                                 // "The prefix used before the upgrade value"
  std::string suffix;                                 // "The suffix used after the upgrade value"
  std::shared_ptr<BaseProgression> valueProgression;  // "The progression used for this value"

  // Sets the back reference to the owning upgrade (the upgrade outlives its values).
  void Initialize(const class UpgradeSettings* upgradeSettings) { owner = upgradeSettings; }
  const class UpgradeSettings* UpgradeSettings() const { return owner; }  // null until initialized

  const std::string& ValueName() const { return valueName; }
  const BaseProgression* ValueProgression() const { return valueProgression.get(); }
  float Value() const;                 // at the owner's current level (level 0 without an owner)
  std::string ValueString() const;     // prefix + the value's short display text + suffix
  std::string ProgressString() const;  // the progression's growth text

  // {"valueName":..,"prefix":..,"suffix":..,"valueProgression":{..}}; the progression is required.
  static bool Read(eng::AssetReader& r, UpgradeValueSettings& s);

 private:
  const class UpgradeSettings* owner = nullptr;
};

}  // namespace Orvane
