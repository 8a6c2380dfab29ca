/*
 * Defines this analytics manager's launch step, which has an empty body.
 */
#include "framework/Systems/AnalyticsSystem/AppMetricaManager.h"

namespace Orvane {
void AppMetricaManager::Initialize() {}
}  // namespace Orvane
