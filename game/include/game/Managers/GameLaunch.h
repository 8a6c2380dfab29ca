// The game's launch initializers, in the declaration order of their classes.
#pragma once
#include <vector>

#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace ringmerge {

std::vector<Orvane::LaunchInitializer> GameLaunchEntries();

}  // namespace ringmerge
