// The rings of the board: their common turn rate, the slot a landing slice takes, and the
// neighbour merges along each ring.
#pragma once
#include <vector>

#include "engine/component.h"

namespace ringmerge {

class RotationCylinder;
class Slice;

class RingsHolder : public eng::Component {
 public:
  std::vector<eng::Ref<RotationCylinder>> rotationCylinders;  // innermost first
  bool isMerge = false;

  void Awake() override;
  void Update() override;

  void SetSimilarRandom();    // one common target rate and direction for every ring
  void SetDifferentRandom();  // a target per ring
  void DetectPosition(Slice* slice);
  void RemoveSliceFromAllCylinders(Slice* slice);
  bool RefreshCircles();  // the neighbour walk; true when it started a merge
  void MergeSlices(RotationCylinder* cylinder, int idx1, int idx2);

 private:
  eng::Routine ChangeDirection();
  static float RandomTarget();
};

}  // namespace ringmerge
