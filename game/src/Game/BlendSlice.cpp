/*
 * Shows one of a slice's four ring shapes and keeps its collider and ray points in step with it. A
 * landing morphs the shape in over 0.1 s, while a restored slice gets it at once; both finish in
 * SettleShape, which bakes the collider and places the rays. The morph then raises the recalculate
 * event, so the merge pass it starts probes the settled shape. Landing and falling share
 * tweenAnimation, so the fall cancels a landing morph still running, and Slice reads the tween to
 * postpone its probes.
 */
#include "game/Game/BlendSlice.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "game/Game/SlicesSpawner.h"

namespace ringmerge {

using Orvane::GameState;
using Orvane::GameStateManager;

void BlendSlice::Start() { StartRoutine(FirstFrame()); }

eng::Routine BlendSlice::FirstFrame() {
  co_await eng::WaitFrames{1};
  if (!isSingle && GameStateManager::CurrentState() != GameState::Menu && slices[0]) {
    slices[0]->SetEnabled(true);
    CreateMesh(0);
  }
}

// Negative indices are ordinary and raise no error: a slice stopping at distance 1.4 gives
// floor(0.9) - 1 = -1, which becomes ring 0.
int BlendSlice::ShapeIndex(int idx) {
  if (idx < 0) return 0;
  if (idx > 3) {
    eng::Log::Error("A slice shape index of " + std::to_string(idx) + " is outside the four ring shapes; using ring 3");
    return 3;
  }
  return idx;
}

// Bakes the shape as it is deformed at this moment, so the blend weight must be set first. The
// collider sits on its own transform, hence the copied rotation and position; scale is not copied.
void BlendSlice::CreateMesh(int idx) {
  idx = ShapeIndex(idx);
  if (!slices[idx] || !meshCollider) return;
  if (tempMesh) tempMesh->Clear();
  tempMesh = std::make_shared<eng::Mesh>();
  slices[idx]->BakeMesh(*tempMesh);
  meshCollider->SetMesh(tempMesh);
  auto& from = slices[idx]->transform();
  meshCollider->transform().SetRotation(from.rotation());
  meshCollider->transform().SetPosition(from.position());
}

void BlendSlice::SetColor(eng::Color color, bool immediatly) {
  for (auto& t : colorTweens_) t.Kill(false);  // the newest colour wins
  colorTweens_.clear();
  auto apply = [&](eng::Renderer* r) {
    if (!r) return;
    if (immediatly) r->material().color = color;
    else colorTweens_.push_back(eng::tweens::DoColor(*r, color, 0.5f));
  };
  if (isSingle) {
    apply(slicesSingle.get());
  } else {
    // The hidden shapes are coloured too, so a later change of ring shows the current colour.
    for (auto& s : slices) apply(s.get());
  }
}

// The positions come in left and right pairs, one pair per shape: shape 2 uses entries 4 and 5.
// The index must already be within 0 to 3, and if a ray or position is missing neither ray moves.
void BlendSlice::PlaceRays(int idx) {
  if (!leftRay || !rightRay || !positions[2 * idx] || !positions[2 * idx + 1]) return;
  leftRay->SetPosition(positions[2 * idx]->position());
  rightRay->SetPosition(positions[2 * idx + 1]->position());
  leftRay->SetRotation(positions[2 * idx]->rotation());
  rightRay->SetRotation(positions[2 * idx + 1]->rotation());
}

eng::SkinnedMeshRenderer* BlendSlice::ShowOnlyShape(int idx) {
  for (auto& s : slices)
    if (s) s->SetEnabled(false);
  eng::SkinnedMeshRenderer* shape = slices[idx].get();
  if (shape) shape->SetEnabled(true);
  return shape;
}

// Weight and scale come before CreateMesh, which bakes whatever the shape looks like when it is
// called.
void BlendSlice::SettleShape(int idx, eng::SkinnedMeshRenderer& shape) {
  shape.SetBlendShapeWeight(0, 100);
  shape.transform().SetLocalScale(eng::Vec3::One());
  CreateMesh(idx);
  PlaceRays(idx);
}

void BlendSlice::SetShapeValue(int idx) {
  idx = ShapeIndex(idx);
  eng::SkinnedMeshRenderer* shape = ShowOnlyShape(idx);
  if (!shape) return;
  tweenAnimation.Kill(false);
  // The shapes are parts of this slice: owned by it, the tween never outlives them.
  tweenAnimation = eng::tweens::ToInt(
      *this, [] { return 0; }, [shape](int w) { shape->SetBlendShapeWeight(0, static_cast<float>(w)); }, 100, 0.1f);
  // The collider and rays must be settled before the event, or the merge pass would probe with
  // those of the previous shape.
  tweenAnimation.OnComplete([this, idx, shape] {
    SettleShape(idx, *shape);
    SlicesSpawner::RaiseRecalculateSlices();
  });
}

// Raises no recalculate event, so restoring a saved board starts no merge pass from here.
void BlendSlice::SetShapeValueImmediatly(int idx) {
  idx = ShapeIndex(idx);
  if (eng::SkinnedMeshRenderer* shape = ShowOnlyShape(idx)) SettleShape(idx, *shape);
}

void BlendSlice::MakeTriangle() {
  if (!slices[0]) return;
  // A landing morph still running is cut short where it is: its end would bake a ring collider
  // into the falling wedge and start a merge pass of its own. The wedge is the only shape shown.
  tweenAnimation.Kill(false);
  eng::SkinnedMeshRenderer* shape = ShowOnlyShape(0);
  // The falling wedge's collider is baked once, before the morph, and is not baked again at its
  // end; the next landing replaces it through SetShapeValue.
  CreateMesh(0);
  tweenAnimation = eng::tweens::ToInt(
      *this, [] { return 100; }, [shape](int w) { shape->SetBlendShapeWeight(0, static_cast<float>(w)); }, 0, 0.1f);
  tweenAnimation.OnComplete([shape] { shape->SetBlendShapeWeight(0, 0); });
}

}  // namespace ringmerge
