// "level_start": a new game was started from the main menu.
#pragma once
#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"

namespace ringmerge {

// Plain values set by the sender; the event turns them into its parameter rows.
class LevelStartEvent : public Orvane::AnalyticsEvent, public Orvane::IAppMetricaEvent {
 public:
  int LevelCount = 0;  // the new level number

  std::string GetEventName() const override { return "level_start"; }
  Orvane::AnalyticsParameters GetEventParameters() const override { return {{"level_count", LevelCount}}; }
};

}  // namespace ringmerge
