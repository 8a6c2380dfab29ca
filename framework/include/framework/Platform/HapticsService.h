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
  // Whether the device can vibrate at all (a desktop computer cannot): its switch is offered
  // only then.
  virtual bool Present() const { return true; }
};

#ifdef __EMSCRIPTEN__
// On a page, the pattern as the browser's vibration, where the device has one (none in Safari).
void PageVibrate(HapticTypes type);
#endif

// Records every request.
class SimulatedHaptics : public IHapticsService {
 public:
  explicit SimulatedHaptics(bool present = true) : present_(present) {}

  struct Played {
    HapticTypes type;
    bool defaultToRegularVibrate;
    bool allowRumble;
  };

  void Haptic(HapticTypes type, bool defaultToRegularVibrate, bool allowRumble) override {
    played_.push_back({type, defaultToRegularVibrate, allowRumble});
#ifdef __EMSCRIPTEN__
    PageVibrate(type);
#endif
  }
  void Vibrate() override { ++plainVibrations_; }
  bool Present() const override { return present_; }

  const std::vector<Played>& PlayedPatterns() const { return played_; }  // in the order played
  int PlainVibrations() const { return plainVibrations_; }

 private:
  std::vector<Played> played_;
  int plainVibrations_ = 0;
  bool present_;
};

}  // namespace Orvane::Platform
