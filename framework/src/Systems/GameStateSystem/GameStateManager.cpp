/*
 * Holds the current game state and tells listeners when it changes. Setting the state it already
 * has is ignored.
 */
#include "framework/Systems/GameStateSystem/GameStateManager.h"

namespace Orvane {

const char* GameStateName(GameState s) {
  switch (s) {
    case GameState::None: return "None";
    case GameState::Menu: return "Menu";
    case GameState::PreGame: return "PreGame";
    case GameState::Game: return "Game";
    case GameState::LevelComplete: return "LevelComplete";
    case GameState::LevelFailed: return "LevelFailed";
    case GameState::Shop: return "Shop";
    case GameState::Settings: return "Settings";
    case GameState::NewMatch: return "NewMatch";
  }
  return "?";
}

void GameStateManager::SetCurrentState(GameState value) {
  if (value == S().currentState) return;
  // Stored before the event is raised, so a listener that reads the state back gets the new one.
  S().currentState = value;
  OnGameStateChange.Raise(value);
}

}  // namespace Orvane
