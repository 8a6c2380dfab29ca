// The analytics dispatcher. Code that reports something builds an AnalyticsEvent and hands it
// to SendEvent; each service bridge subscribes once, at launch, to its marker, and receives
// every event whose declared type carries that marker.
#pragma once
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/OrvaneContext.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsSettings.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class AnalyticsManager {
 public:
  static void Initialize();  // loads the settings; nothing else
  static inline const InvokeOnAppLaunch Launch{};

  // Adds a subscriber for the marker T, after those already there. No unsubscribing; the same
  // callback subscribed twice runs twice.
  template <class T>
  static void Subscribe(AnalyticsEventDelegate subscriber) {
    Subscribers()[std::type_index(typeid(T))].push_back(std::move(subscriber));
  }

  // Hands eventData to the subscribers of every marker of T (the declared type), in marker
  // order and subscription order, then writes the debug dump when debug mode is on.
  template <class T>
  static void SendEvent(const T& eventData) {
    static_assert(std::is_base_of_v<AnalyticsEvent, T>, "SendEvent takes an AnalyticsEvent");
    if constexpr (std::is_base_of_v<IAppMetricaEvent, T>) Deliver(typeid(IAppMetricaEvent), eventData);
    if constexpr (std::is_base_of_v<IAppsFlyerEvent, T>) Deliver(typeid(IAppsFlyerEvent), eventData);
    if constexpr (std::is_base_of_v<IFacebookEvent, T>) Deliver(typeid(IFacebookEvent), eventData);
    if constexpr (std::is_base_of_v<ITenjinEvent, T>) Deliver(typeid(ITenjinEvent), eventData);
    if (DebugMode()) DebugEvent(eventData);
  }

  // Writes one event as an informational log line:
  //   "Analytics Event Name: <name>\nParameters:\n" then "[<key>]: <value>\n" per parameter.
  static void DebugEvent(const AnalyticsEvent& data);
  static std::string DebugText(const AnalyticsEvent& data);  // the text of that line

  // Debug mode: the settings' flag, or on when the override is set (the --analytics-debug
  // switch). Without settings it is off unless overridden.
  static bool DebugMode();
  static void SetDebugOverride(bool on) { S().debugOverride = on; }
  static const AnalyticsSettings* Settings() { return S().settings.get(); }

 private:
  static std::unordered_map<std::type_index, std::vector<AnalyticsEventDelegate>>& Subscribers();
  static void Deliver(std::type_index marker, const AnalyticsEvent& data);

  struct State {
    std::shared_ptr<AnalyticsSettings> settings;
    bool debugOverride = false;
    std::unordered_map<std::type_index, std::vector<AnalyticsEventDelegate>> subscribers;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
