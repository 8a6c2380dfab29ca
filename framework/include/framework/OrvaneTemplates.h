// Registration of the framework's object templates under their resource paths.
#pragma once

namespace Orvane {

void RegisterFrameworkTemplates();  // all of the below

void RegisterDebugTemplates();      // the two debugging overlays ("Debugging System/...")
void RegisterAnalyticsTemplates();  // the analytics service's activation object ("AppMetrica")
void RegisterFadeTemplates();       // the fade canvas and the three fade presets

}  // namespace Orvane
