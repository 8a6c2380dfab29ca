// Call-backs of the simulated SDKs. A phone SDK answers on the main thread some time after it
// was asked; the simulations do the same from one hidden persistent object that counts
// unscaled time, so a frozen game (time scale 0) never holds up an ad or an initialization.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/component.h"

namespace Orvane::Platform {

class SdkScheduler {
 public:
  // Runs fn in a later frame, once `seconds` of unscaled time have passed after this frame
  // (0: the next frame). Without a running engine the call is dropped with an error line.
  static void After(float seconds, std::function<void()> fn);
  static void NextFrame(std::function<void()> fn) { After(0, std::move(fn)); }
  static size_t Pending();  // call-backs not yet run
  static void Clear();      // forgets every pending call-back
};

// The hidden object's component; created by SdkScheduler on first use, kept across scene loads.
class SdkHostBehaviour : public eng::Component {
 public:
  static constexpr const char* ObjectName = "Platform SDKs";  // name of the hidden object

  void Update() override;                        // runs the call-backs that are due
  void OnDestroy() override { timers.clear(); }  // pending call-backs die with the object

 private:
  friend class SdkScheduler;
  struct Timer {
    float secondsLeft = 0;
    long long scheduledFrame = 0;
    std::function<void()> fn;
  };
  std::vector<Timer> timers;
};

}  // namespace Orvane::Platform
