// The autoplay player: plays runs through the screens as a player would (play, aim, tap, close
// popups, retry) and reports what happened. The soak test and the source of balance figures.
#pragma once
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

namespace ringmerge::app {

class GameApp;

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
  std::string failure;  // empty, or what went wrong (a broken board, a hang)
  nlohmann::json ToJson() const;
};

// Plays `games` runs on a booted game.
AutoplayReport RunAutoplay(GameApp& app, int games, long long maxFrames = 50'000'000);

}  // namespace ringmerge::app
