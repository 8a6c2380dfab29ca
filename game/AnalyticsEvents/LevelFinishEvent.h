// "level_finish": a run was lost.
#pragma once
#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"

namespace ringmerge {

class LevelFinishEvent : public Orvane::AnalyticsEvent, public Orvane::IAppMetricaEvent {
 public:
  int LevelCount() const { return levelCount; }
  void SetLevelCount(int v) { levelCount = v; }
  bool IsBest() const { return isBest; }
  void SetIsBest(bool v) { isBest = v; }
  int Best() const { return best; }
  void SetBest(int v) { best = v; }
  int Score() const { return score; }
  void SetScore(int v) { score = v; }
  int Time() const { return time; }
  void SetTime(int v) { time = v; }

  // The event of a lost run: IsBest when the score beats the stored best strictly, Best the
  // larger of the two, Time the play time rounded to the nearest whole second, halves to even.
  static LevelFinishEvent FromRun(int levelCount, int storedBest, int score, float playTimeSeconds);

  std::string GetEventName() const override { return "level_finish"; }
  // "level_count " (trailing space), "is_best", "best", "score " (trailing space), "time".
  Orvane::AnalyticsParameters GetEventParameters() const override;

 private:
  int levelCount = 0;
  bool isBest = false;
  int best = 0, score = 0, time = 0;
};

}  // namespace ringmerge
