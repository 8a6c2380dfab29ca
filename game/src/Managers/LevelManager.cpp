/*
 * Mirrors the current level in shared state and in the save: start-up loads it, defaulting to 0,
 * and an update stores both before raising the change event.
 */
#include "game/Managers/LevelManager.h"

#include "framework/Systems/SaveSystem/SaveManager.h"
#include "game/Managers/SaveKeys.h"

namespace ringmerge {

void LevelManager::Initialize() {
  Orvane::PubSubManager::RegisterListener<Orvane::LevelSetEvent>(&UpdateLevelFromCheat);
  OnIncreaseLevel = &IncreaceLevel;
  S().currentLevel = Orvane::SaveManager::Load(SaveKeys::Level, 0);
}

void LevelManager::UpdateLevel(int level) {
  Orvane::SaveManager::Save(SaveKeys::Level, level);
  S().currentLevel = level;
  OnLevelChange.Raise();
}

}  // namespace ringmerge
