// A ladder of ranks climbed by accumulating rank points, with completion rates for progress
// bars. Points ("OV_CRP") and the rank index ("OV_CRI") are saved at every change; points never
// decrease and the last rank is never left.
#pragma once
#include <memory>
#include <vector>

#include "engine/event.h"
#include "framework/OrvaneContext.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Systems/RankingSystem/RankSettings.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class RankingManager {
 public:
  // Loads the ladder, replays the stored points from the first rank, then restores the stored
  // index. A stored index beyond the ladder is clamped to the last rank (with an error line).
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{Deps<PubSubManager>()};

  static int CurrentRankPoints() { return S().currentRankPoints; }
  // More points: saved, then one OnRankUp per rank passed, in ascending order. Fewer: nothing.
  static void SetCurrentRankPoints(int value);
  static int CurrentRankIndex() { return S().currentRankIndex; }
  // The current rank; null only while the ladder is empty. Valid for the process.
  static const RankSettings* CurrentRankSettings() { return S().currentRankSettings.get(); }
  static int RanksCount() { return static_cast<int>(S().ranks.size()); }
  static float RanksTotalCompletionRate();   // index / count (0 without ranks)
  static float CurrentRankCompletionRate();  // progress within the current rank; 1 on the last
  static bool CurrentRankIsLastRank() { return S().currentRankIndex >= RanksCount() - 1; }
  // The rank at index clamped to the ladder; null only while the ladder is empty.
  static const RankSettings* GetRankSettingsByIndex(int index);

  static inline FrameworkEvent<const RankSettings&> OnRankUp;  // the new rank

 private:
  static bool IsRankIncrement();
  static void SetCurrentRankIndex(int index);  // saves "OV_CRI"

  struct State {
    std::vector<std::shared_ptr<RankSettings>> ranks;
    int currentRankPoints = 0;
    int currentRankIndex = 0;
    std::shared_ptr<RankSettings> currentRankSettings;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
