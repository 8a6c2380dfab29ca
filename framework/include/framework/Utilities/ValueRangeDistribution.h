// A value drawn from a range through a curve, with optional noise: settings use it for values
// that grow with a level or a progress (the curve maps a position to a fraction of the range).
//
//   { "valueRange": [10, 20], "valueDistribution": [[0, 0], [1, 1]], "randomRange": 0.5 }
#pragma once
#include <nlohmann/json_fwd.hpp>

#include "engine/curve.h"
#include "engine/math.h"

namespace Orvane {

struct ValueRangeDistribution {
  eng::Vec2 valueRange;                   // "Value range": (minimum, maximum)
  eng::AnimationCurve valueDistribution;  // "Value distribution curve"
  float randomRange = 0;                  // "Random range added to calculated value"

  // min + curve(position) x (max - min) + a uniform random offset in [-randomRange, randomRange],
  // clamped to the range (whichever way round its two ends are given).
  float Evaluate(float position) const;
};

// Reads one from a settings asset (fields as above; randomRange optional).
bool ReadValue(const nlohmann::json& v, ValueRangeDistribution& out);

}  // namespace Orvane
