#include "game/Managers/StatsManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/kvstore.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "game/Managers/ColorManager.h"
#include "game/Managers/SaveKeys.h"
#include "game/Notices/Notices.h"

namespace ringmerge {

using Orvane::SaveManager;

namespace {

constexpr int kHighestValue = 30;  // 2^30 is the largest value a piece can show

int Count(const char* key) { return std::max(0, SaveManager::Load(key, 0)); }
double Seconds(const char* key) {
  const double t = SaveManager::Load(key, 0.0);
  return std::isfinite(t) && t > 0 ? t : 0;
}
void Increment(const char* key) {
  const int n = Count(key);
  if (n < INT_MAX) SaveManager::Save(key, n + 1);
}

}  // namespace

PlayerStats StatsManager::Read() {
  PlayerStats s;
  s.runsStarted = Count(RunsStartedKey);
  s.runsLost = Count(RunsLostKey);
  s.bestScore = std::max(0, SaveManager::Load(SaveKeys::BestScore, 0));
  s.highestValue = std::clamp(SaveManager::Load(HighestValueKey, 0), 0, kHighestValue);
  s.merges = Count(MergesKey);
  s.timePlayed = Seconds(TimePlayedKey);
  const auto& packs = ColorManager::Packs();
  s.packs = static_cast<int>(packs.size());
  for (const Colors& p : packs) s.packsOwned += SaveManager::Load(p.colorsName, false) ? 1 : 0;
  return s;
}

void StatsManager::RunStarted() { Increment(RunsStartedKey); }
void StatsManager::RunLost() { Increment(RunsLostKey); }

void StatsManager::Merged(int value) {
  // Both figures of a merge in one transaction: one flush, never one without the other.
  eng::KvStore::Batch batch(eng::KvStore::Default(), "a merge's statistics");
  Increment(MergesKey);
  const int v = std::clamp(value, 0, kHighestValue);
  if (v > std::clamp(SaveManager::Load(HighestValueKey, 0), 0, kHighestValue)) SaveManager::Save(HighestValueKey, v);
  batch.Commit();
}

void StatsManager::AddPlayTime(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  SaveManager::Save(TimePlayedKey, Seconds(TimePlayedKey) + seconds);
}

std::string StatsManager::TimeText(double seconds) {
  // Only a damaged store holds more than the ceiling, which it then shows: past 2^63 seconds the
  // conversion to a whole number is undefined.
  constexpr double kLongest = 1e15;  // about 32 million years
  const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(std::min(seconds, kLongest)) : 0;
  char buf[48];
  if (s < 60) std::snprintf(buf, sizeof buf, "%lld s", s);
  else if (s < 3600) std::snprintf(buf, sizeof buf, "%lld min %02lld s", s / 60, s % 60);
  else std::snprintf(buf, sizeof buf, "%lld h %02lld min", s / 3600, s / 60 % 60);
  return buf;
}

void StatsRecorder::Awake() {
  last_ = Orvane::GameStateManager::CurrentState();
  connections_ += Orvane::GameStateManager::OnGameStateChange.Add(this, &StatsRecorder::OnState);
  connections_ += Orvane::OfflineManager::OnGoToOffline.Add(this, &StatsRecorder::Flush);
}

void StatsRecorder::Update() {
  if (Orvane::GameStateManager::CurrentState() == Orvane::GameState::Game) pending_ += eng::Time::deltaTime();
}

void StatsRecorder::OnState(Orvane::GameState state) {
  const Orvane::GameState before = last_;
  last_ = state;
  if (state == Orvane::GameState::Game) {
    // From the menu into play with no run saved: a new run (a resumed one was counted when it
    // began). Counted at the change of state, so however often the play button fires, once.
    if (before == Orvane::GameState::Menu && notices::SliceStateSaver::newGame) StatsManager::RunStarted();
    return;
  }
  Flush();
  if (state == Orvane::GameState::LevelFailed) StatsManager::RunLost();
}

void StatsRecorder::Flush() {
  StatsManager::AddPlayTime(pending_);
  pending_ = 0;
}

}  // namespace ringmerge
