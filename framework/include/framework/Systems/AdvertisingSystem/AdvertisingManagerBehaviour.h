// The advertising manager's routines: a failed load is retried after a delay of scaled game
// time (so a retry waits while an ad freezes the game).
#pragma once
#include <functional>

#include "engine/component.h"
#include "engine/routine.h"

namespace Orvane {

class AdvertisingManagerBehaviour : public eng::Component {
 public:
  // The two load actions run by the delayed routines.
  void Initialize(std::function<void()> interstitialLoadAction, std::function<void()> rewardedAdLoadAction);
  void LoadInterstitialWithDelay(float delay);  // one routine per call; never cancelled
  void LoadRewardedAdWithDelay(float delay);

 private:
  eng::Routine LoadWithDelay(float delay, bool interstitial);
  std::function<void()> interstitialLoad = [] {};
  std::function<void()> rewardedAdLoad = [] {};
};

}  // namespace Orvane
