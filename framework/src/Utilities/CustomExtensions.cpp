/*
 * Small helpers for weighted random choice, angles, navigation, layers, transparency and 2D
 * explosions. They keep no state of their own, and several replace unusable numbers with a fixed
 * result instead of passing them on.
 */
#include "framework/Utilities/CustomExtensions.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/ui.h"

namespace Orvane {

namespace {
// Negative, infinite and NaN weights count as 0, so one bad entry cannot spoil the total.
float Chance(float v) { return std::isfinite(v) && v > 0 ? v : 0.f; }
}  // namespace

// Picks an index with a probability proportional to its weight. For weights 1, 0, 3 the total is
// 4: a draw of 0.5 gives index 0, a draw of 2 gives index 2, and index 1 cannot win because it
// does not raise the running sum. Without a positive weight the result is 0, even for an empty
// list, so the caller must check for that before indexing.
int CustomExtensions::GetRandomIndexByValueAsChance(std::span<const float> elements) {
  float total = 0;
  int lastPositive = -1;
  for (size_t i = 0; i < elements.size(); ++i) {
    total += Chance(elements[i]);
    if (Chance(elements[i]) > 0) lastPositive = static_cast<int>(i);
  }
  if (lastPositive < 0) return 0;
  const float r = eng::Random::Value() * total;
  float running = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    running += Chance(elements[i]);
    if (r < running) return static_cast<int>(i);
  }
  // The draw landed exactly on the total (the random range includes 1): the last index that
  // can win takes it.
  return lastPositive;
}

float CustomExtensions::ToAngle(eng::Vec2 v) {
  // atan2 gives -180 to 180 degrees, and the loops bring it to 0 up to but not including 360: -90
  // becomes 270. The second loop matters for a tiny negative angle, which rounds to exactly 360
  // when 360 is added.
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
  do {
    p = {eng::Random::Range(-1.f, 1.f), eng::Random::Range(-1.f, 1.f), eng::Random::Range(-1.f, 1.f)};
  } while (eng::Vec3::Dot(p, p) > 1);
  eng::NavMeshHit hit;
  if (!eng::NavMesh::SamplePosition(targetPosition + p * radiusLength, radiusLength, areaMask, hit)) return false;
  // The sampled point supplies x and z, while the agent's own height is kept.
  return agent.SetDestination({hit.position.x, height, hit.position.z});
}

// Expects a mask with a single bit set: 8 gives layer 3. An empty mask gives -1.
int CustomExtensions::ConvertLayerBitToLayerIndex(int layerMask) {
  const auto bits = static_cast<uint32_t>(layerMask);  // layer 31 is the sign bit
  if (bits == 0) return -1;
  return static_cast<int>(std::lround(std::log2(static_cast<double>(bits))));
}

float CustomExtensions::NormalizedFloat(float value, float min, float max) {
  const float n = (value - min) / (max - min);
  // Equal bounds divide by zero, and the infinite or NaN result becomes 0. A value outside the
  // bounds is not clamped: 15 between 0 and 10 gives 1.5.
  return std::isfinite(n) ? n : 0.f;
}

void CustomExtensions::SetTransparency(eng::Graphic& source, float transparency) { source.color.a = transparency; }

void CustomExtensions::SetTransparency(eng::Image& source, float transparency) {
  SetTransparency(static_cast<eng::Graphic&>(source), transparency);
}

void CustomExtensions::AddExplosionForce2D(eng::Rigidbody2D& rigidbody2D, eng::Vec2 position, float force, float radius,
                                           float upliftModifier, float torqueModifier) {
  // Written as a negation so that a NaN radius is refused too.
  if (!(radius > 0)) {
    eng::Log::Error("AddExplosionForce2D on '" + rigidbody2D.name() + "' needs a radius above 0, got " +
                    std::to_string(radius));
    return;
  }
  const eng::Vec2 direction = rigidbody2D.position() - position;
  // With a radius of 4, a body at distance 1 gets 0.75 of the force and one at distance 6 gets
  // -0.5.
  const float wearoff = 1 - direction.Length() / radius;  // negative beyond the radius: a pull
  const eng::Vec2 push = direction.Normalized() * (wearoff * force);
  rigidbody2D.AddForce(push);
  const float magnitude = push.Length();
  rigidbody2D.AddTorque(magnitude * std::sin(ToAngle(direction) * torqueModifier * 0.0025f));
  rigidbody2D.AddForce(eng::Vec2{0, 1} * (upliftModifier / radius * force));
}

}  // namespace Orvane
