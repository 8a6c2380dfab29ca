// baseValue + difference x n.
#pragma once
#include <cfloat>

#include "framework/Utilities/Progressions/SimpleProgression.h"

namespace Orvane {

class ArithmeticProgression : public SimpleProgression {
 public:
  static constexpr const char* kTypeName = "ArithmeticProgression";
  float difference = 0;  // "Difference between terms"

  float Evaluate(int termIndex) const override { return BaseValue() + difference * static_cast<float>(termIndex); }
  std::string ProgressString() const override;  // the difference in default number text (5, 0.5)
  // nonNegative: no term is below 0 (a price).
  static bool Read(eng::AssetReader& r, ArithmeticProgression& p, bool nonNegative = false) {
    const float least = nonNegative ? 0.f : -FLT_MAX;
    return r.Field("baseValue", p.baseValue, least, FLT_MAX) && r.Field("difference", p.difference, least, FLT_MAX);
  }
};

}  // namespace Orvane
