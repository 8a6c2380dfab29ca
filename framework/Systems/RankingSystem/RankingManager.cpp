#include "framework/Systems/RankingSystem/RankingManager.h"

namespace Orvane {
void RankingManager::Initialize() {}
}  // namespace Orvane
