/*
 * Keeps keyframes sorted by time, no two at the same time, and blends between neighbours with
 * cubic Hermite segments. The constructors here and the JSON reader add keys through AddKey, which
 * holds that order. Evaluate's binary search depends on it.
 */
#include "engine/curve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace eng {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  for (const auto& k : keys) AddKey(k);
}

int AnimationCurve::AddKey(Keyframe key) {
  // A NaN time would break the ordering that the searches need.
  if (!std::isfinite(key.time)) return -1;
  auto it =
      std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
  // Only the first key at or after the new time can share it; a duplicate is refused and the older
  // key stays.
  if (it != keys_.end() && it->time == key.time) return -1;
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) return;
  keys_.erase(keys_.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  // NaN fails both range tests below, and upper_bound would then give end().
  if (std::isnan(time)) return keys_.front().value;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // Time is strictly inside the range here, so hi has a key before it and dt is above zero.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *hi;
  const Keyframe& k0 = *(hi - 1);
  const float dt = k1.time - k0.time;
  // A non-finite tangent makes a step: k0's value holds until k1's time.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const float s = (time - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, hence the factor dt. Keys (0, 0) and (2, 10) with flat
  // tangents at time 0.5 give s = 0.25, h01 = 0.15625 and a result of 1.5625.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) { return AnimationCurve({{t0, v}, {t1, v}}); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({{t0, v0}});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({{t0, v0}});
  return AnimationCurve({{t0, v0}, {t1, v1}});
}

namespace {
bool Number(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  out = v.get<float>();
  return true;
}
bool ReadKey(const nlohmann::json& v, Keyframe& k) {
  if (v.is_array()) {
    if (v.size() != 2 && v.size() != 4) return false;
    if (!Number(v[0], k.time) || !Number(v[1], k.value)) return false;
    return v.size() == 2 || (Number(v[2], k.inTangent) && Number(v[3], k.outTangent));
  }
  if (v.is_object()) {
    if (!v.contains("time") || !v.contains("value")) return false;
    if (!Number(v["time"], k.time) || !Number(v["value"], k.value)) return false;
    if (v.contains("inTangent") && !Number(v["inTangent"], k.inTangent)) return false;
    if (v.contains("outTangent") && !Number(v["outTangent"], k.outTangent)) return false;
    return true;
  }
  return false;
}
}  // namespace

bool ReadValue(const nlohmann::json& v, AnimationCurve& out) {
  if (!v.is_array()) return false;
  AnimationCurve c;
  for (const auto& item : v) {
    Keyframe k;
    if (!ReadKey(item, k)) return false;
    c.AddKey(k);
  }
  // Assigned only after every item has parsed, so a bad key leaves the caller's curve untouched.
  out = std::move(c);
  return true;
}

}  // namespace eng
