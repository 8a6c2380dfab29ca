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
  // price: the base and the difference lie in [0, 2^31), so no term falls below 0; a value
  // progression may fall.
  static bool Read(eng::AssetReader& r, ArithmeticProgression& p, bool price = false) {
    const float least = price ? 0.f : -FLT_MAX, most = price ? kMaxPriceTerm : FLT_MAX;
    return r.Field("baseValue", p.baseValue, least, most) && r.Field("difference", p.difference, least, most);
  }
};

}  // namespace Orvane
