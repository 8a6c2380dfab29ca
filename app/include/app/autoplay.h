// The autoplay player: plays runs through the screens as a player would (play, aim, tap, close
// popups, retry) and reports what happened. The soak test and the source of balance figures.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ringmerge::app {

class GameApp;

// One run, from the first frame after the previous run's end to the moment it failed.
struct AutoplayRun {
  int score = 0;
  int highestValue = 0;  // the highest number shown on a piece during the run
  long long launches = 0, merges = 0, frames = 0;
  double simulatedSeconds = 0;
  double currency = 0;  // soft currency credited during the run
};

struct AutoplayReport {
  int games = 0;
  long long launches = 0;
  long long merges = 0;
  double meanScore = 0;
  int bestScore = 0;
  int highestValue = 0;  // the highest number shown on any piece
  long long frames = 0;
  double simulatedSeconds = 0;
  double wallSeconds = 0;
  std::string failure;            // empty, or what went wrong (a broken board, a hang)
  std::vector<AutoplayRun> runs;  // every finished run, in order
  nlohmann::json ToJson() const;
};

// Plays `games` runs on a booted game; runEnded (when given) is called as each run ends, with the
// report so far (the run is the last of report.runs).
AutoplayReport RunAutoplay(GameApp& app, int games, long long maxFrames = 50'000'000,
                           const std::function<void(const AutoplayReport&)>& runEnded = {});

// A fresh data folder under the temporary directory (ringmerge-autoplay-XXXXXX), for a player
// that must not play into the player's own progress. Removed with everything in it when this
// dies (the default store is closed first and the data folder set back to the environment's),
// unless Keep() asked to leave it for a look.
class ScratchDataFolder {
 public:
  ScratchDataFolder();
  ~ScratchDataFolder();
  ScratchDataFolder(const ScratchDataFolder&) = delete;
  ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
  const std::string& path() const { return path_; }  // "" when it could not be made
  const std::string& why() const { return why_; }    // then, what is wrong with the temporary folder
  void Keep() { keep_ = true; }

 private:
  std::string path_, why_;
  bool keep_ = false;
};

}  // namespace ringmerge::app
