/*
 * Collects the slots of one ring and, during play, turns the ring at a rate that eases toward
 * newValue, which RingsHolder redraws every few seconds.
 */
#include "game/Game/CylinderRotation/RotationCylinder.h"

#include "engine/engine.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "game/Game/CylinderRotation/SliceHolder.h"

namespace ringmerge {

void RotationCylinder::Awake() {
  for (SliceHolder* h : gameObject().GetComponentsInChildren<SliceHolder>(false)) sliceHolders.push_back(h);
}

void RotationCylinder::LateUpdate() {
  const float dt = eng::Time::deltaTime();
  // Easing goes on in every state, and a change of sign slows the ring through zero instead of
  // snapping it round.
  rand = eng::mathf::Lerp(rand, newValue, dt * lerpSpeed);
  if (rotate && Orvane::GameStateManager::CurrentState() == Orvane::GameState::Game)
    transform().Rotate(eng::Vec3::Up(), speed * rand * dt, false);
}

}  // namespace ringmerge
