/*
 * Passes analytics events to the handlers stored under a marker type and renders events as text
 * for the log. Settings, subscribers and the debug override sit in one shared state, which
 * Initialize gives its settings.
 */
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"

#include "engine/log.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"
#include "framework/Utilities/Text/NumberText.h"

namespace Orvane {

// The conversion is chosen at compile time for each alternative. The last branch treats whatever
// is left as a truth value, so a new alternative needs its own branch above it.
std::string AnalyticsValueText(const AnalyticsValue& value) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) return "";
        else if constexpr (std::is_same_v<T, std::string>) return x;
        else if constexpr (std::is_same_v<T, int>) return std::to_string(x);
        else if constexpr (std::is_same_v<T, float>) return NumberText::General(x);
        else return x ? "True" : "False";
      },
      value);
}

void AnalyticsManager::Initialize() {
  S().settings = eng::Resources::Load<AnalyticsSettings>(OrvaneResourcesPaths::AnalyticsSettings);
}

std::unordered_map<std::type_index, std::vector<AnalyticsEventDelegate>>& AnalyticsManager::Subscribers() {
  return S().subscribers;
}

// An event whose marker has no entry is dropped silently, and empty handlers are skipped.
void AnalyticsManager::Deliver(std::type_index marker, const AnalyticsEvent& data) {
  auto it = Subscribers().find(marker);
  if (it == Subscribers().end()) return;
  auto subscribers = it->second;  // a subscriber may subscribe more; they run from the next event
  for (auto& s : subscribers)
    if (s) s(data);
}

// The override can only switch debugging on; settings that did not load count as off.
bool AnalyticsManager::DebugMode() { return S().debugOverride || (S().settings && S().settings->DebugMode()); }

// An int parameter "level" of 3 becomes the line "[level]: 3" below the event name.
std::string AnalyticsManager::DebugText(const AnalyticsEvent& data) {
  std::string text = "Analytics Event Name: " + data.GetEventName() + "\nParameters:\n";
  for (const auto& [name, value] : data.GetEventParameters())
    text += "[" + name + "]: " + AnalyticsValueText(value) + "\n";
  return text;
}

void AnalyticsManager::DebugEvent(const AnalyticsEvent& data) { eng::Log::Info(DebugText(data)); }

}  // namespace Orvane
