/*
 * Builds the scene as a single "Board" object and registers no templates.
 */
#include "engine/engine.h"
#include "game/Scene/GameTemplates.h"

namespace ringmerge {

void RegisterGameTemplates() {}

void BuildGameScene(eng::Engine& engine) { engine.CreateObject("Board"); }

}  // namespace ringmerge
