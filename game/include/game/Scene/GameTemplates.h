// The game's object templates and the recipe of the game scene.
#pragma once

namespace eng {
class Engine;
}

namespace ringmerge {

void RegisterGameTemplates();
void BuildGameScene(eng::Engine& engine);  // scene 0

}  // namespace ringmerge
