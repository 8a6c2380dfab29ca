/*
 * Defines the vibration manager's initialization step, whose body is empty.
 */
#include "framework/Systems/VibrationSystem/VibrationManager.h"

namespace Orvane {
void VibrationManager::Initialize() {}
}  // namespace Orvane
