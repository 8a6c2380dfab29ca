/*
 * Defines the pooling manager's initialization step, whose body is empty.
 */
#include "framework/Systems/PoolingSystem/PoolingManager.h"

namespace Orvane {
void PoolingManager::Initialize() {}
}  // namespace Orvane
