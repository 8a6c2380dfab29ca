/*
 * Defines the store review manager's initialization step, whose body is empty.
 */
#include "framework/Systems/StoreReviewSystem/StoreReviewManager.h"

namespace Orvane {
void StoreReviewManager::Initialize() {}
}  // namespace Orvane
