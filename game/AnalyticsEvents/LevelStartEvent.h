// "level_start": a new game was started from the main menu.
#pragma once
#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"

namespace ringmerge {

class LevelStartEvent : public Orvane::AnalyticsEvent, public Orvane::IAppMetricaEvent {
 public:
  int LevelCount() const { return levelCount; }
  void SetLevelCount(int v) { levelCount = v; }

  std::string GetEventName() const override { return "level_start"; }
  Orvane::AnalyticsParameters GetEventParameters() const override { return {{"level_count", levelCount}}; }

 private:
  int levelCount = 0;
};

}  // namespace ringmerge
