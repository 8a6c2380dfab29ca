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
  // price: the base lies in [0, 2^31) and the ratio above 0, so no term falls below 0 or changes
  // sign; a value progression may fall.
  static bool Read(eng::AssetReader& r, GeometricProgression& p, bool price = false) {
    return r.Field("baseValue", p.baseValue, price ? 0.f : -FLT_MAX, price ? kMaxPriceTerm : FLT_MAX) &&
           r.Field("ratio", p.ratio, price ? FLT_MIN : -FLT_MAX, FLT_MAX);
  }
};

}  // namespace Orvane
