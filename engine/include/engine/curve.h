// Keyframed value curves: cubic Hermite pieces between keys, flat outside them.
//
//   AnimationCurve c({{0, 0}, {1, 1}});   // zero tangents: an ease-in-out from 0 to 1
//   c.Evaluate(0.5f);                      // 0.5
//
// Tangents are slopes (value per unit of time). An infinite tangent on either side of a piece
// makes it a step: the piece holds the value of its first key.
#pragma once
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace eng {

// One key of a curve.
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);  // sorted by time; repeated times keep the first
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // The value at time: the first key's value before it, the last key's after it, 0 without keys.
  float Evaluate(float time) const;

  // Inserts a key in time order; returns its index, or -1 when a key already sits at that time.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }
  void RemoveKey(int index);  // an index out of range changes nothing
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }  // number of keys

  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

 private:
  std::vector<Keyframe> keys_;  // strictly increasing times
};

// Reads a curve from a settings asset: an array of keys, each [time, value] or
// [time, value, inTangent, outTangent] or {"time", "value", "inTangent", "outTangent"}
// (tangents optional). False when the shape is wrong.
bool ReadValue(const nlohmann::json& v, AnimationCurve& out);

}  // namespace eng
