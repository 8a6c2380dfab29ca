/*
 * Defines the analytics manager's initialization with an empty body, so calling it changes
 * nothing.
 */
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"

namespace Orvane {
void AnalyticsManager::Initialize() {}
}  // namespace Orvane
