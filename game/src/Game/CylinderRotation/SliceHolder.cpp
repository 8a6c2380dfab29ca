/*
 * Holds the slice of one ring slot, whether it lands there or is restored from a save, and lets go
 * of it when that slice is destroyed. A landing slice slides in while its shape morphs; a restored
 * one is in place at once.
 */
#include "game/Game/CylinderRotation/SliceHolder.h"

#include <cmath>

#include "engine/engine.h"
#include "game/Game/BlendSlice.h"
#include "game/Game/Slice.h"
#include "game/Game/SlicesSpawner.h"

namespace ringmerge {

void SliceHolder::Awake() { connections_ += SlicesSpawner::OnDestroySlices.Add(this, &SliceHolder::RemoveSlice); }

void SliceHolder::RemoveSlice(Slice* slice) {
  if (slice && currentSlice.Raw() == slice) currentSlice.reset();
}

void SliceHolder::SetCurrentSlice(Slice* slice, int ring) {
  currentSlice = slice;
  slice->gameObject().SetParent(&gameObject(), true);
  eng::tweens::DoLocalMove(slice->transform(), eng::Vec3{}, 0.1f);
  eng::tweens::DoLocalRotateQuaternion(slice->transform(), eng::Quat::Identity(), 0.1f);
  // Without a ring given, the shape follows from where the slice stopped: distance 3.6 gives
  // floor(3.1) - 1 = 2.
  const int k = ring >= 0 ? ring : static_cast<int>(std::floor(slice->Distance() - 0.5f)) - 1;
  if (slice->blendSlice) slice->blendSlice->SetShapeValue(k);
}

void SliceHolder::Initialize(int i) {
  if (!sliceTemplate) return;
  eng::Object* obj = engine().Instantiate(*sliceTemplate, &gameObject());
  obj->transform().SetLocalPosition({});
  obj->transform().SetLocalRotation(eng::Quat::Identity());
  obj->transform().SetLocalScale(eng::Vec3::One());
  Slice* slice = obj->GetComponent<Slice>();
  if (!slice) return;
  // Must follow the placement above, because SetForcedValue picks the ring shape from the slice's
  // distance to the centre.
  slice->SetForcedValue(i);
  currentSlice = slice;
}

}  // namespace ringmerge
