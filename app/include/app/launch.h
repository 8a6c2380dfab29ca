// What the program launches: the registry of launch initializers in registration order, the
// object templates, and the game scene.
#pragma once
#include <vector>

#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace ringmerge::app {

std::vector<Orvane::LaunchInitializer> LaunchRegistry();
void RegisterTemplates();

}  // namespace ringmerge::app
