/*
 * Defines the fade template registration function, which registers no template.
 */
#include "engine/object.h"
#include "engine/resources.h"
#include "framework/OrvaneTemplates.h"

namespace Orvane {
void RegisterFadeTemplates() {}
}  // namespace Orvane
