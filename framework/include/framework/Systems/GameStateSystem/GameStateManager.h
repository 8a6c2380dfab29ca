// The one current game state, announced to listeners on every real change.
#pragma once
#include "engine/event.h"
#include "framework/OrvaneContext.h"

namespace Orvane {

enum class GameState {
  None = 0,
  Menu = 1,
  PreGame = 2,
  Game = 3,
  LevelComplete = 4,
  LevelFailed = 5,
  Shop = 6,
  Settings = 7,
  NewMatch = 8
};

const char* GameStateName(GameState s);

class GameStateManager {
 public:
  using GameStateChangeDelegate = void (*)(GameState);

  static GameState CurrentState() { return S().currentState; }
  // Stores and announces a new state; writing the current state again does nothing at all.
  static void SetCurrentState(GameState value);

  // Raised with the new state; created holding one do-nothing handler.
  static inline FrameworkEvent<GameState> OnGameStateChange;

 private:
  struct State {
    GameState currentState = GameState::None;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
