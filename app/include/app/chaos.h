// The chaos player: plays the game as a careless player would, through real processes, and
// checks after every step that nothing a player can do loses or invents money or progress.
//
// Each launch of the game is a child process: the headless script driver reading its commands
// from a pipe ("--script -"), answering every "dump" with one line. A step is one action at a
// random moment, followed by a random number of frames:
//   - press any button that can be pressed now, sometimes twice within one or two frames;
//   - tap, sometimes twice in quick succession (a slice in flight), right after a merge, under
//     the new-merge popup;
//   - pause and resume (tapping and pressing meanwhile: a paused game shows no change), lose and
//     regain focus;
//   - leave cleanly (the game saves as a phone pauses an app) or kill the process (SIGKILL),
//     then launch again in the same data folder.
// After every dump it checks:
//   - money: balance = start + every payout - every price paid; a pack becomes owned only with
//     its price paid, once; the balance is never negative; a relaunch finds that same balance;
//   - runs: one "level_start" per run, the level rising by one each time, one "level_finish" per
//     run ended;
//   - leaving: a relaunch after a clean leave finds the run as it was left (board, cylinder,
//     score, level), after a kill the last completed save of it;
//   - the board: one entry per slot, each empty or a valid value; a failed run is not resumed;
//   - what the player sees: the level, score, best and balance labels agree with the model.
// The whole run follows from the seed: the same seed plays the same steps.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace ringmerge::app {

struct ChaosOptions {
  long long steps = 1000;
  unsigned long long seed = 1;
  std::string dataDir;       // empty: a fresh folder of its own, removed after a run without failure
  std::string resourcesDir;  // empty: the built-in resource folder
  std::string binary;        // the game to launch; empty: this program
};

struct ChaosReport {
  unsigned long long seed = 0;
  long long steps = 0;
  long long relaunches = 0;  // launches after the first, clean or after a kill
  long long kills = 0;
  long long presses = 0;
  long long taps = 0;
  long long purchases = 0;  // packs that became owned for a price
  long long payouts = 0;    // new-merge popups that paid out
  long long runs = 0;       // runs started (level_start)
  long long checks = 0;     // invariant checks made
  long long frames = 0;
  double wallSeconds = 0;
  std::string failure;       // empty, or "seed S, step N: what broke"
  bool folderInUse = false;  // the failure: another game runs on the data folder (nothing was played)
  std::string dataDir;       // where the run played (kept when it failed)
  std::string details;       // on a failure: the last dump, the last commands, the game's log
  nlohmann::json ToJson() const;
};

ChaosReport RunChaos(const ChaosOptions& options);

}  // namespace ringmerge::app
