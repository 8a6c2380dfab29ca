// The level number: one more for every new game started from the main menu.
#pragma once
#include <functional>

#include "engine/event.h"

#include "framework/OrvaneContext.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Utilities/Saturating.h"

namespace ringmerge {

class LevelManager {
 public:
  static void Initialize();
  static inline const Orvane::InvokeOnAppLaunch Launch{Orvane::Deps<Orvane::PubSubManager>()};

  static int CurrentLevel() { return S().currentLevel; }
  static void SetCurrentLevel(int level) { S().currentLevel = level; }  // saves nothing
  static void UpdateLevel(int level);                                   // saves, then sets
  static void IncreaceLevel() { UpdateLevel(Orvane::SaturatingAdd(S().currentLevel, 1)); }
  static void UpdateLevelFromCheat(Orvane::LevelSetEvent level) { UpdateLevel(level.Level); }

  // Invoked by the main menu for a new game; assigned (not added to) at launch.
  static inline Orvane::ContextCallback<std::function<void()>> OnIncreaseLevel;
  // Raised after every UpdateLevel: the level labels follow it.
  static inline Orvane::ContextNotice<> OnLevelChange;

 private:
  struct State {
    int currentLevel = 0;
  };
  static State& S() { return Orvane::OrvaneContext::StateOf<State>(); }
};

}  // namespace ringmerge
