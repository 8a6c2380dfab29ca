#include "game/Game/CylinderRotation/RingsHolder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "game/Game/CylinderRotation/RotationCylinder.h"
#include "game/Game/CylinderRotation/SliceHolder.h"
#include "game/Game/Slice.h"
#include "game/Game/SlicesSpawner.h"
#include "game/Managers/DevelopmentKeys.h"

namespace ringmerge {

void RingsHolder::Awake() { StartRoutine(ChangeDirection()); }

// Gives all rings one common target every 5 to 7 seconds. Different targets set with the A key
// last only until the next round.
eng::Routine RingsHolder::ChangeDirection() {
  co_await eng::WaitFrames{1};
  for (;;) {
    SetSimilarRandom();
    co_await eng::WaitSeconds{eng::Random::Range(5.f, 7.f)};
  }
}

void RingsHolder::Update() {
  if (eng::Input().GetKeyDown(eng::KeyCode::A) && DevelopmentKeys::Active()) SetDifferentRandom();
}

// A drawn sign of 0 becomes 1, so the target is never nearer to zero than 0.5 and no ring is told
// to stand still.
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
// The nearest slot of a ring to a point that free() takes; ties go to the lowest index.
template <class Free>
SliceHolder* NearestFree(RotationCylinder* ring, eng::Vec3 at, const Free& free) {
  SliceHolder* best = nullptr;
  float bestD = std::numeric_limits<float>::infinity();
  for (const auto& ref : ring->SliceHolders()) {
    SliceHolder* h = ref.get();
    if (!h || !free(h)) continue;
    float d = eng::Vec3::Distance(h->transform().position(), at);
    if (d < bestD) {
      bestD = d;
      best = h;
    }
  }
  return best;
}

// The slot a slice stopping at `at` in `ring` takes: the nearest free one of that ring or, when
// the ring is full, of the rings further out (pushedTo then names the ring it is placed in), so
// that no slot ever holds two slices.
template <class Free>
SliceHolder* SlotFrom(const std::vector<eng::Ref<RotationCylinder>>& rings, int ring, eng::Vec3 at, const Free& free,
                      int* pushedTo) {
  *pushedTo = -1;
  SliceHolder* slot = NearestFree(rings[static_cast<size_t>(ring)].get(), at, free);
  for (size_t r = static_cast<size_t>(ring) + 1; !slot && r < rings.size(); ++r) {
    slot = NearestFree(rings[r].get(), at, free);
    if (slot) *pushedTo = static_cast<int>(r);
  }
  return slot;
}
}  // namespace

void RingsHolder::DetectPosition(Slice* slice) {
  const float d = slice->Distance();
  const int a = eng::mathf::RoundToEven(d) - 1;
  if (a > 4) return;
  const int ring = std::max(a, 1) - 1;
  if (ring >= static_cast<int>(rotationCylinders.size())) return;
  // A full ring: the slice takes the shape (and the probes) of the ring it is placed in, and
  // the morph's end starts the next merge pass.
  int pushedTo = -1;
  SliceHolder* slot = SlotFrom(
      rotationCylinders, ring, slice->transform().position(), [](SliceHolder* h) { return !h->HaveSlice(); },
      &pushedTo);
  if (!slot) {
    eng::Log::Warning("A landing slice found no free slot; it is removed from the board");
    SlicesSpawner::RaiseDestroySlices(slice);
    eng::Destroy(&slice->gameObject());
    SlicesSpawner::RaiseRecalculateSlices();
    return;
  }
  slot->SetCurrentSlice(slice, pushedTo);
}

int RingsHolder::RingOf(const Slice* slice) const {
  for (size_t r = 0; r < rotationCylinders.size(); ++r)
    for (const auto& h : rotationCylinders[r]->SliceHolders())
      if (h && h->CurrentSlice() == slice) return static_cast<int>(r);
  return -1;
}

std::vector<RingsHolder::Landing> RingsHolder::PlanLandings(std::vector<Slice*> falling) const {
  std::vector<Landing> plan;
  if (rotationCylinders.empty()) return plan;
  // Inner ones first: a slice falling onto another falling one lands in the ring outside it.
  std::sort(falling.begin(), falling.end(), [](Slice* a, Slice* b) { return a->Distance() < b->Distance(); });
  const eng::Vec3 centre = transform().position();
  auto angle = [&](const Slice* s) {
    const eng::Vec3 v = s->transform().position() - centre;
    return std::atan2(v.z, v.x);
  };
  const size_t perRing = rotationCylinders.front()->SliceHolders().size();
  const float slotAngle = perRing > 0 ? 2 * std::numbers::pi_v<float> / static_cast<float>(perRing) : 0;
  auto ringBelow = [&](const Slice* s) {
    // What the slice's probes meet first on its way in: the cylinder, or a slice in its ring.
    float nearest = std::numeric_limits<float>::infinity();
    int ring = 0;
    for (const auto& origin : s->rayCastPositions) {
      eng::RaycastHit hit;
      if (!origin || !eng::Physics::Raycast(origin->position(), origin->forward(), hit) || hit.distance >= nearest)
        continue;
      nearest = hit.distance;
      const Slice* below = hit.collider ? hit.collider->gameObject().GetComponentInParent<Slice>() : nullptr;
      const int r = below ? RingOf(below) : -1;
      ring = r >= 0 ? r + 1 : 0;
    }
    // A slice falling just below (the probes start inside it when they fall together) lands
    // first: this one then lands on it.
    for (const Landing& l : plan) {
      const float turn = std::remainder(angle(s) - angle(l.slice), 2 * std::numbers::pi_v<float>);
      if (std::fabs(turn) < slotAngle) ring = std::max(ring, l.ring + 1);
    }
    return std::min(ring, static_cast<int>(rotationCylinders.size()) - 1);
  };
  for (Slice* s : falling) {
    // A slot whose slice is being absorbed is free by the time the falling one lands.
    auto free = [&](SliceHolder* h) {
      if (h->HaveSlice() && h->CurrentSlice()->Value() >= 1) return false;
      for (const Landing& l : plan)
        if (l.slot == h) return false;
      return true;
    };
    int pushedTo = -1;
    const int ring = ringBelow(s);
    if (SliceHolder* slot = SlotFrom(rotationCylinders, ring, s->transform().position(), free, &pushedTo))
      plan.push_back({s, slot, pushedTo >= 0 ? pushedTo : ring});
  }
  return plan;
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
