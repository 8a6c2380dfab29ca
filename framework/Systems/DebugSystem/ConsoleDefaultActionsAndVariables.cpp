/*
 * Defines the console defaults' initialization step, whose body is empty.
 */
#include "framework/Systems/DebugSystem/ConsoleDefaultActionsAndVariables.h"

namespace Orvane {
void ConsoleDefaultActionsAndVariables::Initialize() {}
}  // namespace Orvane
