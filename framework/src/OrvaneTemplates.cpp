/*
 * Registers the framework's debug, analytics and fade templates, in that order, through one call.
 */
#include "framework/OrvaneTemplates.h"

namespace Orvane {

void RegisterFrameworkTemplates() {
  RegisterDebugTemplates();
  RegisterAnalyticsTemplates();
  RegisterFadeTemplates();
}

}  // namespace Orvane
