#include "app/launch.h"

#include "framework/OrvaneLaunch.h"
#include "framework/OrvaneTemplates.h"
#include "game/Managers/GameLaunch.h"
#include "game/Scene/GameTemplates.h"

namespace ringmerge::app {

std::vector<Orvane::LaunchInitializer> LaunchRegistry() {
  // The declaration order of the owning classes: the game's managers first, then the framework's.
  std::vector<Orvane::LaunchInitializer> registry = ringmerge::GameLaunchEntries();
  for (auto& entry : Orvane::FrameworkLaunchEntries()) registry.push_back(std::move(entry));
  return registry;
}

void RegisterTemplates() {
  Orvane::RegisterFrameworkTemplates();
  ringmerge::RegisterGameTemplates();
}

}  // namespace ringmerge::app
