// One entry of the pooling settings: a template (by its registered resource path) and how many
// idle copies to make of it at launch.
#pragma once
#include <string>

#include "engine/prefab.h"

namespace Orvane {

struct PoolSettings {
  std::string originalPath;               // resource path the template is registered under
  const eng::Prefab* original = nullptr;  // that template; null when it is not registered
  int amount = 0;                         // copies made at launch

  const eng::Prefab* Original() const { return original; }
  int Amount() const { return amount; }
};

}  // namespace Orvane
