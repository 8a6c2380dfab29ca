// baseValue + difference x n.
#pragma once
#include "framework/Utilities/Progressions/SimpleProgression.h"

namespace Orvane {

class ArithmeticProgression : public SimpleProgression {
 public:
  static constexpr const char* kTypeName = "ArithmeticProgression";
  float difference = 0;  // "Difference between terms"

  float Evaluate(int termIndex) const override { return BaseValue() + difference * static_cast<float>(termIndex); }
  std::string ProgressString() const override;  // the difference in default number text (5, 0.5)
  static bool Read(eng::AssetReader& r, ArithmeticProgression& p) { return r.Field("baseValue", p.baseValue) && r.Field("difference", p.difference); }
};

}  // namespace Orvane
