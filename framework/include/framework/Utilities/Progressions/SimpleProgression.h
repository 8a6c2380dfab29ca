// A progression that starts from a base value.
#pragma once
#include "framework/Utilities/Progressions/BaseProgression.h"

namespace Orvane {

class SimpleProgression : public BaseProgression {
 public:
  float baseValue = 0;  // "The value for the first term"

 protected:
  float BaseValue() const { return baseValue; }
};

}  // namespace Orvane
