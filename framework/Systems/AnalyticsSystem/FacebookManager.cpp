/*
 * Defines an initialization step that returns at once and keeps no state.
 */
#include "framework/Systems/AnalyticsSystem/FacebookManager.h"

namespace Orvane {
void FacebookManager::Initialize() {}
}  // namespace Orvane
