// The player's lifetime figures: runs started and lost, the best score, the highest value ever
// reached, merges, time played and packs owned. Each figure is updated in the store when its run
// event happens, durable once the update returns; the debug console's reset clears them with
// every other key.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"

namespace ringmerge {

struct PlayerStats {
  int runsStarted = 0;  // new runs from the menu; a resumed run is not counted again
  int runsLost = 0;
  int bestScore = 0;     // the menu's best score ("BestScore")
  int highestValue = 0;  // value exponent: 2^v is shown; 0 until the first merge
  int merges = 0;
  double timePlayed = 0;  // seconds of game time in the play state
  int packsOwned = 0;     // packs whose owned flag is set
  int packs = 0;          // packs in the shop
};

class StatsManager {
 public:
  static constexpr const char* RunsStartedKey = "StatsRunsStarted";    // int
  static constexpr const char* RunsLostKey = "StatsRunsLost";          // int
  static constexpr const char* HighestValueKey = "StatsHighestValue";  // int, value exponent
  static constexpr const char* MergesKey = "StatsMerges";              // int
  static constexpr const char* TimePlayedKey = "StatsTimePlayed";      // double, seconds

  // The figures as stored; values out of range (a hand-edited store) read as the nearest valid one.
  static PlayerStats Read();
  static void RunStarted();
  static void RunLost();
  static void Merged(int value);  // one merge whose piece now holds value exponent value
  static void AddPlayTime(double seconds);

  // "42 s", "3 min 07 s", "2 h 05 min"; at most 10^15 seconds are shown.
  static std::string TimeText(double seconds);
};

// Counts the run events of the scene: new runs (the menu giving way to play with no run saved),
// play time while the state is Game (game time, so an ad or a pause stands still), stored
// whenever play stops or the game goes offline, and lost runs.
class StatsRecorder : public eng::Component {
 public:
  void Awake() override;
  void Update() override;

 private:
  void OnState(Orvane::GameState state);
  void Flush();
  double pending_ = 0;  // play time not stored yet
  Orvane::GameState last_ = Orvane::GameState::None;

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

}  // namespace ringmerge
