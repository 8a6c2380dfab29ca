/*
 * Defines this manager's initialization step with an empty body, without side effects.
 */
#include "framework/Systems/AnalyticsSystem/AppsFlyerManager.h"

namespace Orvane {
void AppsFlyerManager::Initialize() {}
}  // namespace Orvane
