// The central cylinder: the player's progress. Its value only rises, one step per slice that
// falls into it, and caps the values of new slices.
#pragma once
#include "engine/lifetime.h"
#include "framework/OrvaneContext.h"
#include "game/Game/UpgradableObject.h"

namespace ringmerge {

class Cylinder : public UpgradableObject {
 public:
  // Both put back with the framework's teardown, never at a scene reload.
  static inline Orvane::ContextValue<eng::Ref<Cylinder>> cylinder;  // the loaded scene's cylinder
  static inline Orvane::ContextValue<float> time{0.f};              // seconds of play since the cylinder last rose

  // The value exponent of the scene's cylinder (1, logged, when there is none).
  static int cylinderValue();

  void CreationHandler() override;
  void Update() override;
  bool Upgrade(int value) override;
  void LevelProgression();
  void SaveGame();  // go-offline handler
  const std::string& Name() const override { return gameObject().name(); }
};

}  // namespace ringmerge
