#include "game/Game/CylinderRotation/RingsHolder.h"

#include <cmath>
#include <limits>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/Game/CylinderRotation/RotationCylinder.h"
#include "game/Game/CylinderRotation/SliceHolder.h"
#include "game/Game/Slice.h"
#include "game/Game/SlicesSpawner.h"

namespace ringmerge {

void RingsHolder::Awake() { StartRoutine(ChangeDirection()); }

eng::Routine RingsHolder::ChangeDirection() {
  co_await eng::WaitFrames{1};
  for (;;) {
    SetSimilarRandom();
    co_await eng::WaitSeconds{eng::Random::Range(5.f, 7.f)};
  }
}

void RingsHolder::Update() {
  if (eng::Input().GetKeyDown(eng::KeyCode::A)) SetDifferentRandom();
}

float RingsHolder::RandomTarget() {
  float m = eng::Random::Range(0.5f, 1.f);
  int s = eng::Random::Range(-1, 2);
  if (s == 0) s = 1;
  return m * static_cast<float>(s);
}

void RingsHolder::SetSimilarRandom() {
  float v = RandomTarget();
  for (auto& r : rotationCylinders) r->newValue = v;
}

void RingsHolder::SetDifferentRandom() {
  for (auto& r : rotationCylinders) r->newValue = RandomTarget();
}

namespace {
// The nearest free slot of a ring to a point; ties go to the lowest index.
SliceHolder* NearestFree(RotationCylinder* ring, eng::Vec3 at, float* distance) {
  SliceHolder* best = nullptr;
  float bestD = std::numeric_limits<float>::infinity();
  for (const auto& ref : ring->SliceHolders()) {
    SliceHolder* h = ref.get();
    if (h->HaveSlice()) continue;
    float d = eng::Vec3::Distance(h->transform().position(), at);
    if (d < bestD) {
      bestD = d;
      best = h;
    }
  }
  if (distance) *distance = bestD;
  return best;
}
}  // namespace

void RingsHolder::DetectPosition(Slice* slice) {
  const float d = slice->Distance();
  const int a = eng::mathf::RoundToEven(d) - 1;
  if (a > 4) return;
  const int ring = std::max(a, 1) - 1;
  if (ring >= static_cast<int>(rotationCylinders.size())) return;
  const eng::Vec3 at = slice->transform().position();
  SliceHolder* slot = NearestFree(rotationCylinders[static_cast<size_t>(ring)].get(), at, nullptr);
  // A full ring: the nearest free slot of the rings further out, so that no slot ever holds two
  // slices and the board goes on (the morph's end starts the next merge pass). The slice then
  // takes the shape (and the probes) of the ring it is placed in.
  int pushedTo = -1;
  for (size_t r = static_cast<size_t>(ring) + 1; !slot && r < rotationCylinders.size(); ++r) {
    slot = NearestFree(rotationCylinders[r].get(), at, nullptr);
    if (slot) pushedTo = static_cast<int>(r);
  }
  if (!slot) {
    eng::Log::Warning("A landing slice found no free slot; it is removed from the board");
    SlicesSpawner::RaiseDestroySlices(slice);
    eng::Destroy(&slice->gameObject());
    SlicesSpawner::RaiseRecalculateSlices();
    return;
  }
  slot->SetCurrentSlice(slice, pushedTo);
}

void RingsHolder::RemoveSliceFromAllCylinders(Slice* slice) {
  for (auto& ring : rotationCylinders)
    for (auto& h : ring->SliceHolders()) h->UnsetCurrentSlice(slice);
}

bool RingsHolder::RefreshCircles() {
  isMerge = false;
  for (auto& ring : rotationCylinders) {
    const int n = static_cast<int>(ring->SliceHolders().size());
    for (int i = 1; i < n; ++i) {
      if (isMerge) return true;
      MergeSlices(ring.get(), i - 1, i);
    }
    if (isMerge) return true;
    if (n > 0) MergeSlices(ring.get(), n - 1, 0);
  }
  return isMerge;
}

void RingsHolder::MergeSlices(RotationCylinder* cylinder, int idx1, int idx2) {
  const auto& slots = cylinder->SliceHolders();
  SliceHolder* a = slots[static_cast<size_t>(idx1)].get();
  SliceHolder* b = slots[static_cast<size_t>(idx2)].get();
  if (b->HaveSlice() && a->HaveSlice() && b->CurrentSlice()->Upgrade(a->CurrentSlice()->Value())) {
    isMerge = true;
    a->CurrentSlice()->Merge();
  }
}

}  // namespace ringmerge
