/*
 * Builds the list of launch entries for the colour, level and score managers, returned in that
 * order as one vector.
 */
#include "game/Managers/GameLaunch.h"

#include "game/Managers/ColorManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ScoreManager.h"

namespace ringmerge {

std::vector<Orvane::LaunchInitializer> GameLaunchEntries() {
  using Orvane::LaunchEntry;
  return {
      LaunchEntry<ColorManager>(),
      LaunchEntry<LevelManager>(),
      LaunchEntry<ScoreManager>(),
  };
}

}  // namespace ringmerge
