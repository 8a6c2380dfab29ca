// A slice: created at the spawn point, launched by a tap, flying straight until its first
// contact, then landed in a slot, merged, or the run is lost.
#pragma once
#include <vector>

#include "engine/physics.h"
#include "engine/render.h"
#include "engine/tween.h"
#include "game/Game/UpgradableObject.h"

namespace ringmerge {

class SlicesSpawner;
class CollisionCallback;

class Slice : public UpgradableObject {
 public:
  std::vector<eng::Ref<eng::Transform>> rayCastPositions;  // probe origins, each probing along its forward
  float maxDistance = 0.5f;                                // probe length
  float speed = 12;                                        // flight speed, units per second
  eng::Ref<CollisionCallback> collision;
  std::vector<eng::Ref<eng::ParticleSystem>> particleSystemsArray;
  eng::Ref<eng::TrailRenderer> trail;
  eng::Ref<eng::TextMesh> count;  // the rising "+ {0}"
  bool isOnPosition = false;
  bool isFirstTime = true;
  bool isMoving = false;
  eng::Ref<SlicesSpawner> slicesSpawner;
  bool wasShown = false;

  float Distance() const;  // to the board centre
  const std::string& Name() const override { return gameObject().name(); }

  void CreationHandler() override;
  void FixedUpdate() override;
  bool Upgrade(int value) override;

  void CollisionHandle(const eng::Collision& collision);
  void PutOnPosition();
  void OnLevelFailed();
  void SetForcedValue(int val);
  void Redraw(int v);  // a new slice takes v instead of its draw: label, colour and trail at once
  void ShowPopUp(bool obj);
  void UpdateShape(int idx);

  bool MakeRayCasts();  // the inward probe; true when it started a merge
  void Merge();         // starts the absorption of this slice
  void PlayParticle();

 private:
  // Only moving slices need their body: a landed slice is struck by moving ones, whose bodies
  // report the contact to both sides, and landed neighbours never need to hear of each other.
  void SetBodyActive(bool active);
  void ColorTrail();
  eng::Tween popIn_;
  eng::Tween labelPopIn_;
};

// Destroys its object once the particle effect on it has finished (detached merge bursts).
class DestroyWhenParticlesEnd : public eng::Component {
 public:
  void Update() override;

 private:
  int frames_ = 0;
};

}  // namespace ringmerge
