#include "framework/Systems/ScoreSystem/ScoreManager.h"

namespace Orvane::ScoreSystem {
void ScoreManager::Initialize() {}
}  // namespace Orvane::ScoreSystem
