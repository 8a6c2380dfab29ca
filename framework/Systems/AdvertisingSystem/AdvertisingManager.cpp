#include "framework/Systems/AdvertisingSystem/AdvertisingManager.h"

namespace Orvane {
void AdvertisingManager::Initialize() {}
}  // namespace Orvane
