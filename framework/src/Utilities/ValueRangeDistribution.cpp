/*
 * Turns a position on a curve into a value within a range, with optional random noise, and reads
 * such a distribution from JSON.
 */
#include "framework/Utilities/ValueRangeDistribution.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/random.h"
#include "engine/resources.h"

namespace Orvane {

float ValueRangeDistribution::Evaluate(float position) const {
  const float min = valueRange.x, max = valueRange.y;
  const float c = valueDistribution.Evaluate(position);
  const float spread = std::fabs(randomRange);
  const float n = spread > 0 ? eng::Random::Range(-spread, spread) : 0.f;
  // The range may run downwards: from 10 to 0, a curve value of 0.25 gives 7.5. The clamp
  // therefore needs its bounds sorted, and it also keeps the noise inside the range.
  return eng::mathf::Clamp(min + c * (max - min) + n, std::min(min, max), std::max(min, max));
}

bool ReadValue(const nlohmann::json& v, ValueRangeDistribution& out) {
  if (!v.is_object() || !v.contains("valueRange") || !v.contains("valueDistribution")) return false;
  // Filled separately, so a failed read leaves out unchanged.
  ValueRangeDistribution d;
  if (!eng::ReadValue(v["valueRange"], d.valueRange) || !eng::ReadValue(v["valueDistribution"], d.valueDistribution))
    return false;
  if (v.contains("randomRange") && !eng::ReadValue(v["randomRange"], d.randomRange)) return false;
  out = std::move(d);
  return true;
}

}  // namespace Orvane
