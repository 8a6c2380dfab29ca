/*
 * Defines the fade manager's initialization step, whose body is empty.
 */
#include "framework/Systems/FadeGameSystem/FadeGameManager.h"

namespace Orvane {
void FadeGameManager::Initialize() {}
}  // namespace Orvane
