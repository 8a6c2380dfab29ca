/*
 * Plays haptics subject to a saved on/off setting, which is on until the player's choice is
 * stored. Initialize loads that setting, and Vibrate does nothing while it is off.
 */
#include "framework/Systems/VibrationSystem/VibrationManager.h"

#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"

namespace Orvane {

void VibrationManager::Initialize() { S().canVibrate = SaveManager::Load(OrvaneSaveKeys::IsVibrationOn, true); }

void VibrationManager::SetCanVibrate(bool value) {
  S().canVibrate = value;
  // The flag is already set here, so switching vibration on is confirmed with a pulse at once.
  if (value) Vibrate(HapticTypes::MediumImpact);
  SaveManager::Save(OrvaneSaveKeys::IsVibrationOn, S().canVibrate);
}

void VibrationManager::Vibrate(HapticTypes hapticType) {
  if (!S().canVibrate) return;
  Platform::Haptics().Haptic(hapticType, false, false);
}

void VibrationManager::AndroidManifestTrigger() { Platform::Haptics().Vibrate(); }

}  // namespace Orvane
