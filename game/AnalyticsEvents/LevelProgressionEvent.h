// "level_progression": the central cylinder rose one value.
#pragma once
#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"

namespace ringmerge {

class LevelProgressionEvent : public Orvane::AnalyticsEvent, public Orvane::IAppMetricaEvent {
 public:
  int LevelCount() const { return levelCount; }
  void SetLevelCount(int v) { levelCount = v; }
  int Progress() const { return progress; }
  void SetProgress(int v) { progress = v; }
  int Score() const { return score; }
  void SetScore(int v) { score = v; }
  int Time() const { return time; }
  void SetTime(int v) { time = v; }

  // The event of a cylinder upgrade: progress 2^cylinderValue (double precision, truncated),
  // time the merge clock truncated toward zero.
  static LevelProgressionEvent FromCylinder(int levelCount, int cylinderValue, int score, float mergeClockSeconds);

  std::string GetEventName() const override { return "level_progression"; }
  // "level_count", "progress " (trailing space), "score", "time".
  Orvane::AnalyticsParameters GetEventParameters() const override;

 private:
  int levelCount = 0, progress = 0, score = 0, time = 0;
};

}  // namespace ringmerge
