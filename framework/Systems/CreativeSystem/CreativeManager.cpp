/*
 * Defines the creative manager's launch step, which has an empty body.
 */
#include "framework/Systems/CreativeSystem/CreativeManager.h"

namespace Orvane {
void CreativeManager::Initialize() {}
}  // namespace Orvane
