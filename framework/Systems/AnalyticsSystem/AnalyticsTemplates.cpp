/*
 * Registers one analytics template by name, with a build step that leaves its object untouched.
 */
#include "engine/object.h"
#include "engine/resources.h"
#include "framework/OrvaneTemplates.h"

namespace Orvane {
void RegisterAnalyticsTemplates() { eng::Resources::RegisterTemplate("AppMetrica", {"AppMetrica", [](eng::Object&) {}}); }
}  // namespace Orvane
