/*
 * Registers the debug console and frame rate counter templates under their resource paths. Their
 * build steps are empty, so they add nothing to the object passed in.
 */
#include "engine/object.h"
#include "engine/resources.h"
#include "framework/OrvaneTemplates.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

void RegisterDebugTemplates() {
  eng::Resources::RegisterTemplate(OrvaneResourcesPaths::DebugConsoleTemplate, {"Debug Console", [](eng::Object&) {}});
  eng::Resources::RegisterTemplate(OrvaneResourcesPaths::FrameRateCounterTemplate, {"Frame Rate Counter", [](eng::Object&) {}});
}

}  // namespace Orvane
