// The gate in front of haptic feedback: the player's vibration switch, persisted under "OV_V"
// (absent reads as on). A pattern plays only while the switch is on.
#pragma once
#include "framework/OrvaneContext.h"
#include "framework/Systems/VibrationSystem/HapticTypes.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class VibrationManager {
 public:
  static void Initialize();  // reads "OV_V" (default true); writes nothing
  static inline const InvokeOnAppLaunch Launch{};

  static bool CanVibrate() { return S().canVibrate; }
  // Stores the switch; switching on answers with a medium impact. Saves "OV_V" every time.
  static void SetCanVibrate(bool value);
  // Plays the pattern while the switch is on: no plain-vibration fallback, no controller rumble.
  static void Vibrate(HapticTypes hapticType);

 private:
  // Never called: it names the engine's plain vibration so the package declares the
  // platform's vibration permission.
  [[maybe_unused]] static void AndroidManifestTrigger();

  struct State {
    bool canVibrate = true;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
