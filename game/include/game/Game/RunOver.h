// Whether the run is over: a lost run stays over until the next one starts. A state handler asks
// about the state it was given, which differs from the current one during a nested change.
#pragma once
#include "framework/Systems/GameStateSystem/GameStateManager.h"

namespace ringmerge {

inline bool RunIsOver(Orvane::GameState state) { return state == Orvane::GameState::LevelFailed; }
inline bool RunIsOver() { return RunIsOver(Orvane::GameStateManager::CurrentState()); }

}  // namespace ringmerge
