/*
 * Sets up the screen at launch: no sleep, no vsync, and a frame rate. On Android the rate, quality
 * level and resolution come from the tier that fits the device's memory; elsewhere the rate is
 * fixed.
 */
#include "framework/Systems/GraphicsSystem/GraphicsManager.h"

#include "framework/Platform/PlatformServices.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

void GraphicsManager::Initialize() {
  S().appliedTier = nullptr;
  auto& device = Platform::Device();
  device.SetSleepTimeout(Platform::SleepTimeout::NeverSleep);
  if (device.Platform() == Platform::RuntimePlatform::Android) {
    auto tiers = eng::Resources::LoadAll<GraphicsQualitySettings>(OrvaneResourcesPaths::GraphicsSettings);
    const int memory = device.SystemMemorySize();
    for (auto it = tiers.rbegin(); it != tiers.rend(); ++it) {
      // The walk starts at the back and the comparison is strict: with thresholds 2000 then 4000,
      // a memory of 4000 takes the 2000 tier.
      if ((*it)->MemoryTreshold() < memory) {
        S().appliedTier = *it;
        Apply(**it);
        break;
      }
    }
  } else {
    device.SetTargetFrameRate(60);
  }
  device.SetVSyncCount(0);
}

void GraphicsManager::Apply(const GraphicsQualitySettings& tier) {
  auto& device = Platform::Device();
  device.SetTargetFrameRate(tier.TargetFrameRate());
  device.SetQualityLevel(tier.QualityLevel(), true);
  const float scale = static_cast<float>(tier.ResolutionScale());
  // A scale of 75 turns 1080 pixels into 810; the cast drops any fraction.
  const int width = static_cast<int>(static_cast<float>(device.ScreenWidth()) * scale / 100.f);
  const int height = static_cast<int>(static_cast<float>(device.ScreenHeight()) * scale / 100.f);
  device.SetResolution(width, height, true);
}

}  // namespace Orvane
