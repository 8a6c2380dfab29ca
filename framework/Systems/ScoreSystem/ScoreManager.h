// Placeholder launch initializer; the full manager replaces it.
#pragma once
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"


namespace Orvane::ScoreSystem {
using Orvane::InvokeOnAppLaunch;

class ScoreManager {
 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{};
};

}  // namespace Orvane::ScoreSystem
