// "level_progression": the central cylinder rose one value.
#pragma once
#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"

namespace ringmerge {

// Plain values set by the sender; the event turns them into its parameter rows.
class LevelProgressionEvent : public Orvane::AnalyticsEvent, public Orvane::IAppMetricaEvent {
 public:
  int LevelCount = 0;  // current level number
  int Progress = 0;    // 2 to the power of the cylinder's new value exponent
  int Score = 0;       // current score, this merge's points included
  int Time = 0;        // the cylinder's merge clock, whole seconds

  std::string GetEventName() const override { return "level_progression"; }
  // "level_count", "progress " (trailing space), "score", "time".
  Orvane::AnalyticsParameters GetEventParameters() const override {
    return {{"level_count", LevelCount}, {"progress ", Progress}, {"score", Score}, {"time", Time}};
  }
};

}  // namespace ringmerge
