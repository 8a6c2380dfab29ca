// The haptics library's patterns, numbered 0 to 9 in its order.
#pragma once

namespace Orvane {

enum class HapticTypes {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,   // a merge
  MediumImpact = 5,  // the confirmation of switching vibration on
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
  None = 9,
};

inline constexpr int HapticTypesCount = 10;

}  // namespace Orvane
