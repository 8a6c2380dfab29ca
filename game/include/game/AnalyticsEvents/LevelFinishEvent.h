// "level_finish": a run was lost.
#pragma once
#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"

namespace ringmerge {

// Plain values set by the sender; the event turns them into its parameter rows.
class LevelFinishEvent : public Orvane::AnalyticsEvent, public Orvane::IAppMetricaEvent {
 public:
  int LevelCount = 0;   // current level number
  bool IsBest = false;  // the score beat the stored best (strictly)
  int Best = 0;         // the larger of stored best and score
  int Score = 0;        // the run's score
  int Time = 0;         // play time, whole seconds

  std::string GetEventName() const override { return "level_finish"; }
  // "level_count " (trailing space), "is_best", "best", "score " (trailing space), "time".
  Orvane::AnalyticsParameters GetEventParameters() const override {
    return {{"level_count ", LevelCount}, {"is_best", IsBest}, {"best", Best}, {"score ", Score}, {"time", Time}};
  }
};

}  // namespace ringmerge
