// One ring: turns about its up axis during play at its speed times a smoothed rate factor.
#pragma once
#include <vector>

#include "engine/component.h"

namespace ringmerge {

class SliceHolder;

class RotationCylinder : public eng::Component {
 public:
  float speed = 45;     // degrees per second at a rate factor of 1
  bool rotate = true;   // whether this ring turns at all
  float lerpSpeed = 1;  // how fast the rate factor follows its target
  float newValue = 0;   // target rate factor, signed (written by the rings holder)
  float rand = 0;       // current rate factor

  const std::vector<eng::Ref<SliceHolder>>& SliceHolders() const { return sliceHolders; }

  void Awake() override;
  void LateUpdate() override;

 private:
  std::vector<eng::Ref<SliceHolder>> sliceHolders;
};

}  // namespace ringmerge
