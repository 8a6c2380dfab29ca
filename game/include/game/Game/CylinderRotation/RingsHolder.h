// The rings of the board: their common turn rate, the slot a landing slice takes, and the
// neighbour merges along each ring.
#pragma once
#include <vector>

#include "engine/component.h"

namespace ringmerge {

class RotationCylinder;
class Slice;
class SliceHolder;

class RingsHolder : public eng::Component {
 public:
  std::vector<eng::Ref<RotationCylinder>> rotationCylinders;  // innermost first
  bool isMerge = false;

  void Awake() override;
  void Update() override;

  void SetSimilarRandom();    // one common target rate and direction for every ring
  void SetDifferentRandom();  // a target per ring
  void DetectPosition(Slice* slice);
  // Where falling slices (dropped inward, not yet landed) will land: for each, the slot it
  // takes in the ring just outside what its probes meet first on the way in.
  struct Landing {
    Slice* slice;
    SliceHolder* slot;
    int ring;
  };
  std::vector<Landing> PlanLandings(std::vector<Slice*> falling) const;
  int RingOf(const Slice* slice) const;  // the ring whose slot holds it; -1: none
  void RemoveSliceFromAllCylinders(Slice* slice);
  bool RefreshCircles();  // the neighbour walk; true when it started a merge
  void MergeSlices(RotationCylinder* cylinder, int idx1, int idx2);

 private:
  eng::Routine ChangeDirection();
  static float RandomTarget();
};

}  // namespace ringmerge
