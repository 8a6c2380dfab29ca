// baseValue x ratio^n, in single precision.
#pragma once
#include <cfloat>
#include <cmath>

#include "framework/Utilities/Progressions/SimpleProgression.h"

namespace Orvane {

class GeometricProgression : public SimpleProgression {
 public:
  static constexpr const char* kTypeName = "GeometricProgression";
  float ratio = 1;  // "Ratio of progression"

  float Evaluate(int termIndex) const override { return BaseValue() * std::pow(ratio, static_cast<float>(termIndex)); }
  std::string ProgressString() const override;  // (ratio - 1) x 100 with at most two decimals, then "%"
  // nonNegative: no term is below 0 (a price).
  static bool Read(eng::AssetReader& r, GeometricProgression& p, bool nonNegative = false) {
    const float least = nonNegative ? 0.f : -FLT_MAX;
    return r.Field("baseValue", p.baseValue, least, FLT_MAX) && r.Field("ratio", p.ratio, least, FLT_MAX);
  }
};

}  // namespace Orvane
