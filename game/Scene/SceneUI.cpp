/*
 * Defines the UI template and scene hooks with empty bodies.
 */
#include "game/Scene/SceneUI.h"

#include "engine/engine.h"

namespace ringmerge {

void RegisterUITemplates() {}
void BuildSceneUI(eng::Engine&) {}

}  // namespace ringmerge
