// The haptics library and its simulation.
#pragma once
#include <vector>

#include "framework/Systems/VibrationSystem/HapticTypes.h"

namespace Orvane::Platform {

class IHapticsService {
 public:
  virtual ~IHapticsService() = default;
  // Plays one pattern. defaultToRegularVibrate: fall back to a plain vibration where the device
  // has no haptics; allowRumble: also rumble a connected game controller.
  virtual void Haptic(HapticTypes type, bool defaultToRegularVibrate, bool allowRumble) = 0;
  virtual void Vibrate() = 0;  // the engine's plain vibration
};

// Records every request.
class SimulatedHaptics : public IHapticsService {
 public:
  struct Played {
    HapticTypes type;
    bool defaultToRegularVibrate;
    bool allowRumble;
  };

  void Haptic(HapticTypes type, bool defaultToRegularVibrate, bool allowRumble) override {
    played_.push_back({type, defaultToRegularVibrate, allowRumble});
  }
  void Vibrate() override {}

  const std::vector<Played>& PlayedPatterns() const { return played_; }  // in the order played

 private:
  std::vector<Played> played_;
};

}  // namespace Orvane::Platform
