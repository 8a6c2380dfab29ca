// One slot of a ring: holds at most one slice, which turns with the ring as its child.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/lifetime.h"
#include "engine/prefab.h"

namespace ringmerge {

class Slice;

class SliceHolder : public eng::Component {
 public:
  const eng::Prefab* sliceTemplate = nullptr;  // recreates a saved slice in this slot

  Slice* CurrentSlice() const { return currentSlice.Raw(); }
  bool HaveSlice() const { return static_cast<bool>(currentSlice); }  // a destroyed slice counts as none

  void Awake() override;
  void RemoveSlice(Slice* slice);
  void UnsetCurrentSlice(Slice* slice) { RemoveSlice(slice); }
  // Takes slice; it morphs into the shape of the ring its stop distance picks, or of `ring` when
  // given (a slice pushed out of a full ring takes the shape of the ring it is placed in).
  void SetCurrentSlice(Slice* slice, int ring = -1);
  void Initialize(int i);  // a saved slice of value i, landed, without animation

 private:
  eng::Ref<Slice> currentSlice;

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

}  // namespace ringmerge
