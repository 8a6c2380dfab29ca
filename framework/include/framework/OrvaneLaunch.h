// The framework's launch initializers, in the declaration order of their classes.
#pragma once
#include <vector>

#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

std::vector<LaunchInitializer> FrameworkLaunchEntries();

}  // namespace Orvane
