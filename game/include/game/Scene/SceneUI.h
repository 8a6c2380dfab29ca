// The game scene's interface: the screen switcher, the screens and their widgets.
#pragma once

namespace eng {
class Engine;
}

namespace ringmerge {

void RegisterUITemplates();
void BuildSceneUI(eng::Engine& engine);

}  // namespace ringmerge
