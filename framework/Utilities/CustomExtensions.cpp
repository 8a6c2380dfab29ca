/*
 * Collects stateless helpers for weighted random choice, angles, navigation targets, layer masks
 * and normalizing.
 */
#include "framework/Utilities/CustomExtensions.h"

#include <cmath>
#include <cstdint>

namespace Orvane {

namespace {
// Negative, infinite and NaN weights count as zero, so one bad entry cannot spoil the total.
float Chance(float v) { return std::isfinite(v) && v > 0 ? v : 0.f; }
}  // namespace

int CustomExtensions::GetRandomIndexByValueAsChance(std::span<const float> elements) {
  float total = 0;
  int lastPositive = -1;
  for (size_t i = 0; i < elements.size(); ++i) {
    total += Chance(elements[i]);
    if (Chance(elements[i]) > 0) lastPositive = static_cast<int>(i);
  }
  // An empty list or one without a positive weight also gives 0, so callers must check for an
  // empty list before indexing.
  if (lastPositive < 0) return 0;
  const float r = eng::Random::Value() * total;
  float running = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    running += Chance(elements[i]);
    // With weights 1, 0, 3 and a draw of 0.5, r is 2 and the running sums 1, 1, 4 select index 2.
    // The strict comparison keeps a zero weight from winning, even when r is 0.
    if (r < running) return static_cast<int>(i);
  }
  // The draw landed exactly on the total (the random range includes 1): the last index that
  // can win takes it.
  return lastPositive;
}

// Gives degrees from 0 up to but not including 360: the vector (0, -1) yields -90 and becomes 270.
float CustomExtensions::ToAngle(eng::Vec2 v) {
  float a = std::atan2(v.y, v.x) * eng::kRad2Deg;
  while (a < 0) a += 360;
  while (a >= 360) a -= 360;
  return a;
}

eng::Vec2 CustomExtensions::FromAngleToDirectionVector(float angle) {
  const float r = angle * eng::kDeg2Rad;
  return {std::cos(r), std::sin(r)};
}

bool CustomExtensions::SetApproximateDestination(eng::NavMeshAgent& agent, eng::Vec3 targetPosition, int areaMask,
                                                 float radiusLength) {
  const float height = agent.transform().position().y;
  // A uniform point inside the unit sphere, by rejection.
  eng::Vec3 p;
  // Draws from the enclosing cube and redraws its corners: (0.9, 0.9, 0) has a squared length of
  // 1.62 and is rejected.
  do {
    p = {eng::Random::Range(-1.f, 1.f), eng::Random::Range(-1.f, 1.f), eng::Random::Range(-1.f, 1.f)};
  } while (eng::Vec3::Dot(p, p) > 1);
  eng::NavMeshHit hit;
  if (!eng::NavMesh::SamplePosition(targetPosition + p * radiusLength, radiusLength, areaMask, hit)) return false;
  // Keeps the agent's own height and takes only x and z from the sampled point.
  return agent.SetDestination({hit.position.x, height, hit.position.z});
}

int CustomExtensions::ConvertLayerBitToLayerIndex(int layerMask) {
  const auto bits = static_cast<uint32_t>(layerMask);  // layer 31 is the sign bit
  if (bits == 0) return -1;
  // Expects a single set bit: 256 gives 8. Rounding absorbs any small error in the logarithm.
  return static_cast<int>(std::lround(std::log2(static_cast<double>(bits))));
}

float CustomExtensions::NormalizedFloat(float value, float min, float max) {
  const float n = (value - min) / (max - min);
  // Equal bounds divide by zero, and the infinity or NaN becomes 0. Results are not clamped: 25 in
  // the range 10 to 20 gives 1.5.
  return std::isfinite(n) ? n : 0.f;
}

}  // namespace Orvane
