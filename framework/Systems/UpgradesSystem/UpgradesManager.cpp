#include "framework/Systems/UpgradesSystem/UpgradesManager.h"

namespace Orvane {
void UpgradesManager::Initialize() {}
}  // namespace Orvane
