/*
 * Turns the raw numbers of a run into analytics events, and events into key/value rows. The
 * factories convert and round through the setters, and GetEventParameters later reads the stored
 * fields unchanged. Text keeps the row of an unset string, with a null value.
 */
#include <algorithm>
#include <cmath>

#include "game/AnalyticsEvents/LevelFinishEvent.h"
#include "game/AnalyticsEvents/LevelProgressionEvent.h"
#include "game/AnalyticsEvents/SkinUnlockEvent.h"

namespace ringmerge {
namespace {
Orvane::AnalyticsValue Text(const std::optional<std::string>& s) {
  if (!s) return std::monostate{};
  return *s;
}
// Nearest whole number, halves to the even neighbour (62.5 -> 62, 63.5 -> 64).
int RoundHalfToEven(double x) {
  double r = std::round(x);
  // std::round takes halves away from zero, so an exact half is halved, rounded and doubled
  // instead: 62.5 gives 31.25, then 31, then 62.
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
  return static_cast<int>(r);
}
}  // namespace

LevelProgressionEvent LevelProgressionEvent::FromCylinder(int levelCount, int cylinderValue, int score, float mergeClockSeconds) {
  LevelProgressionEvent e;
  e.SetLevelCount(levelCount);
  // Exponent 9 gives 512; the result fits a 32-bit int up to exponent 30.
  e.SetProgress(static_cast<int>(std::pow(2.0, static_cast<double>(cylinderValue))));
  e.SetScore(score);
  e.SetTime(static_cast<int>(std::trunc(mergeClockSeconds)));
  return e;
}

Orvane::AnalyticsParameters LevelProgressionEvent::GetEventParameters() const {
  return {{"level_count", levelCount}, {"progress ", progress}, {"score", score}, {"time", time}};
}

LevelFinishEvent LevelFinishEvent::FromRun(int levelCount, int storedBest, int score, float playTimeSeconds) {
  LevelFinishEvent e;
  e.SetLevelCount(levelCount);
  // storedBest must be the best from before this run was saved, or the strict comparison could not
  // succeed; a tie is not a best.
  e.SetIsBest(storedBest < score);
  e.SetBest(std::max(storedBest, score));
  e.SetScore(score);
  e.SetTime(RoundHalfToEven(playTimeSeconds));
  return e;
}

Orvane::AnalyticsParameters LevelFinishEvent::GetEventParameters() const {
  return {{"level_count ", levelCount}, {"is_best", isBest}, {"best", best}, {"score ", score}, {"time", time}};
}

Orvane::AnalyticsParameters SkinUnlockEvent::GetEventParameters() const {
  return {{"skin_type", Text(skinType)}, {"skin_name", Text(skinName)}, {"unlock_type", Text(unlockType)}};
}

}  // namespace ringmerge
