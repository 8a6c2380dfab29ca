/*
 * Measures how long the player was away, using a clock that can be replaced. Initialize loads the
 * settings, hooks the behaviour's two callbacks and runs one check straight away, so a launch
 * counts as a return. Going offline stores a time stamp; coming back subtracts it from the present
 * time, derives a 0 to 1 rate and raises the events.
 */
#include "framework/Systems/OfflineSystem/OfflineManager.h"

#include <chrono>
#include <ctime>

#include "framework/OrvaneCore.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"

namespace Orvane {
namespace {
std::function<double()>& Clock() {
  static std::function<double()> c;
  return c;
}
// Adds the zone offset in force at this instant, so UTC+2 gives 7200 s more than UTC; the fraction
// of a second is kept.
double LocalSecondsSinceYearOne() {
  using namespace std::chrono;
  constexpr double kUnixEpochFromYearOne = 62135596800.0;  // 0001-01-01 to 1970-01-01, in seconds
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  double unix = duration<double>(now.time_since_epoch()).count();
  return unix + static_cast<double>(local.tm_gmtoff) + kUnixEpochFromYearOne;
}
}  // namespace

double OfflineManager::Now() { return Clock() ? Clock()() : LocalSecondsSinceYearOne(); }
double OfflineManager::DeviceNow() { return LocalSecondsSinceYearOne(); }
void OfflineManager::SetClock(std::function<double()> clock) { Clock() = std::move(clock); }

void OfflineManager::Initialize() {
  S().settings = eng::Resources::Load<OfflineSettings>(OrvaneResourcesPaths::OfflineSettings);
  auto* behaviour = OrvaneCore::InitializeManagerBehaviour<OfflineManagerBehaviour>();
  behaviour->goToOfflineAction = &ProcessGoToOfflineAction;
  behaviour->returnToOnlineAction = &CheckOfflineThreshold;
  CheckOfflineThreshold();
}

void OfflineManager::CheckOfflineThreshold() {
  const double now = Now();
  // With no stamp stored, the default is the present time, so the time away is 0.
  S().lastTimeOnline = SaveManager::Load(OrvaneSaveKeys::LastTimeOnline, now);
  // Subtract as doubles and narrow afterwards: near 6.4e10 a float moves in steps of 4096 s.
  S().offlineTime = static_cast<float>(now - S().lastTimeOnline);
  // Without its settings the manager measures the time away but never passes the threshold.
  const int minDelta = S().settings ? S().settings->minDeltaSeconds : 0;
  const int maxDelta = S().settings ? S().settings->maxDeltaSeconds : 0;
  if (S().settings && S().offlineTime >= static_cast<float>(minDelta)) S().isOfflineThresholdPassed = true;
  // With a maximum of 600, 150 s away gives 0.25 and 900 s gives 1; a negative time gives 0.
  S().offlineTimeRate = maxDelta != 0 ? eng::mathf::Clamp(S().offlineTime, 0.f, static_cast<float>(maxDelta)) /
                                            static_cast<float>(maxDelta)
                                      : 0.f;
  returnToOnline_.Raise();
  if (maxDelta >= 1 && S().isOfflineThresholdPassed) offlineThresholdPassed_.Raise();
}

void OfflineManager::ProcessGoToOfflineAction() {
  const double now = Now();
  // Once the threshold has passed, the old stamp stays until ResetLastTimeOnline, so the absence
  // is still measured from it.
  if (!S().isOfflineThresholdPassed) SaveManager::Save(OrvaneSaveKeys::LastTimeOnline, now);
  goToOffline_.Raise();
}

void OfflineManager::SaveWithoutLeaving() { goToOffline_.Raise(); }

void OfflineManager::DropEveryGoOfflineHandler() { goToOffline_.Clear(); }

void OfflineManager::ResetLastTimeOnline() {
  S().isOfflineThresholdPassed = false;
  SaveManager::Delete(OrvaneSaveKeys::LastTimeOnline);
}

}  // namespace Orvane
