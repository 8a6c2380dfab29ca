/*
 * Defines the graphics manager's initialization step, whose body is empty.
 */
#include "framework/Systems/GraphicsSystem/GraphicsManager.h"

namespace Orvane {
void GraphicsManager::Initialize() {}
}  // namespace Orvane
