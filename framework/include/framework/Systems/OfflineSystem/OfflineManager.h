// Leaving and returning to the application: the go-offline notice (the moment everything is
// saved), the time away, and the offline threshold.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/resources.h"
#include "framework/OrvaneContext.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

// Settings asset "Offline System/Settings".
struct OfflineSettings {
  int minDeltaSeconds = 0;  // "Minimum amount of seconds": shortest absence that passes the threshold
  int maxDeltaSeconds = 0;  // "Maximum amount of seconds": absence at which the rate reaches 1
  int MinDeltaSeconds() const { return minDeltaSeconds; }
  int MaxDeltaSeconds() const { return maxDeltaSeconds; }
  static bool Read(eng::AssetReader& r, OfflineSettings& s) {
    return r.Field("minDeltaSeconds", s.minDeltaSeconds, 0, INT32_MAX) &&
           r.Field("maxDeltaSeconds", s.maxDeltaSeconds, 0, INT32_MAX);
  }
};

// Forwards the engine's pause and focus callbacks to the manager.
class OfflineManagerBehaviour : public eng::Component {
 public:
  std::function<void()> goToOfflineAction = [] {};
  std::function<void()> returnToOnlineAction = [] {};
  void OnApplicationFocus(bool focused) override { focused ? returnToOnlineAction() : goToOfflineAction(); }
  void OnApplicationPause(bool paused) override { paused ? goToOfflineAction() : returnToOnlineAction(); }
};

class OfflineManager {
  // The notices' lists, raised and cleared here only; everyone else connects through the sinks.
  static inline FrameworkEvent<> goToOffline_;
  static inline FrameworkEvent<> offlineThresholdPassed_;
  static inline FrameworkEvent<> returnToOnline_;

 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{Deps<PubSubManager>()};

  static void CheckOfflineThreshold();
  static void ProcessGoToOfflineAction();
  static void ResetLastTimeOnline();
  // Raises OnGoToOffline without recording the leave time: every saver stores its state while
  // the application stays (the play screen's home button, before its scene reload takes effect).
  static void SaveWithoutLeaving();
  // Removes every handler of OnGoToOffline, the do-nothing one included (the failed screen, which
  // then adds back the savers that still apply).
  static void DropEveryGoOfflineHandler();

  static bool IsOfflineThresholdPassed() { return S().isOfflineThresholdPassed; }
  static float OfflineTimeRate() { return S().offlineTimeRate; }
  static float OfflineTime() { return S().offlineTime; }

  // Local time in seconds since 0001-01-01 00:00 (tick count / 10^7). Replaceable for tests.
  static double Now();
  static void SetClock(std::function<double()> clock);
  static double DeviceNow();  // the device's own local time, whatever clock is set

  // The notices, raised by this manager only.
  static inline eng::Sink<> OnGoToOffline{goToOffline_};
  static inline eng::Sink<> OnOfflineThresholdPassed{offlineThresholdPassed_};
  static inline eng::Sink<> OnReturnToOnline{returnToOnline_};

  static const OfflineSettings* Settings() { return S().settings.get(); }

 private:
  struct State {
    std::shared_ptr<OfflineSettings> settings;
    double lastTimeOnline = 0;
    bool isOfflineThresholdPassed = false;
    float offlineTimeRate = 0;
    float offlineTime = 0;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
