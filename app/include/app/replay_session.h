// Recording a session into a replay and playing one back (the format is app/replay.h).
//
// A SessionRecorder attached to a GameApp before Boot notes everything that reaches the game
// from outside: frames and their dt, pointer, key and application input, driver clicks, console
// commands, screen sizes, and the readings the game takes of the device clock and of the ad
// mediation. Every checkpointEvery frames it notes a checkpoint (the state dump and its hash).
#pragma once
#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/replay.h"

namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace ringmerge::app {

class SessionRecorder {
 public:
  explicit SessionRecorder(int checkpointEvery = kDefaultCheckpointEvery);
  ~SessionRecorder();  // takes its taps away
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // --- called by GameApp ---
  void Begin(GameApp& app);  // at Boot, before the launch: the header, the taps
  void AfterFrame(float dt);
  void ScreenSize(int width, int height);

  // A point of the session to write a replay up to (autoplay keeps the best run's).
  struct Mark {
    size_t records = 0;
    long long frames = 0;
    nlohmann::json dump;
  };
  Mark Here();  // now, with the state as it stands
  // The replay text from the start up to mark (ended by its End record).
  std::string Text(const Mark& mark) const;
  // Writes Text(mark) to path; false with a message on err when it cannot be written.
  bool Write(const std::string& path, const Mark& mark, std::ostream& err) const;

  long long frames() const { return frames_; }
  bool started() const { return app_ != nullptr; }  // Begin was called

 private:
  void Add(const ReplayRecord& r);
  void FlushFrames();
  GameApp* app_ = nullptr;
  int checkpointEvery_;
  ReplayHeader header_;
  std::vector<std::string> lines_;  // the records so far, written out (a long session stays small)
  ReplayRecord pendingFrames_;      // frames of one dt not yet written (count 0: none)
  long long frames_ = 0;
  int lastWidth_ = 0, lastHeight_ = 0;
};

// The path of an object from its root, names joined by '/'; a name shared by earlier live
// siblings gets "#k" (the k-th of that name, from 1). ObjectAtPath is the inverse (null when
// nothing is there).
std::string ObjectPath(const eng::Object& object);
eng::Object* ObjectAtPath(eng::Engine& engine, const std::string& path);

// Exit codes of PlayReplay.
constexpr int kReplayIdentical = 0;
constexpr int kReplayDiffers = 1;
constexpr int kReplayRefused = 2;

struct ReplayPlayOptions {
  std::string dataDir;        // "" : a fresh temporary folder, removed afterwards
  std::string resourcesDir;   // "" : the built-in one
  bool replaceStore = false;  // a dataDir that holds a store: its store is replaced (else refused)
};

// Plays a replay step by step: Prepare (checks, the data folder with the recorded store, the
// readings fed back), then a GameApp made from appOptions() and attached before its Boot, then
// NextFrame until it returns false, then Finish. The headless player and the window share it.
class ReplayPlayer {
 public:
  ReplayPlayer() = default;
  ~ReplayPlayer();  // takes the feeds away; removes a data folder it made
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  // false (reason on err) for other settings assets or a data folder that cannot be prepared;
  // failure() is then the exit code: kExitAlreadyRunning when a game runs on the data folder
  // given (its lock is taken before anything is written there), otherwise kReplayRefused (also
  // for a folder given that holds a store, unless replaceStore). The replay must outlive the
  // player.
  bool Prepare(const Replay& replay, const ReplayPlayOptions& options, std::ostream& err);
  int failure() const { return failure_; }
  const AppOptions& appOptions() const { return appOptions_; }
  void Attach(GameApp& app) { app_ = &app; }
  // Feeds the records up to and through the next frame; false when the replay is over or has
  // diverged.
  bool NextFrame();
  float NextDt() const;  // the time of the next frame (0 at the end)
  long long frame() const { return frame_; }
  bool diverged() const { return diverged_.found; }
  // kReplayIdentical (a line on out) or kReplayDiffers (the frame and both dumps on err; also
  // when the replay was left before its end).
  int Finish(std::ostream& out, std::ostream& err);

 private:
  struct Divergence {
    bool found = false;
    long long frame = 0;
    std::string what;
    nlohmann::json recorded, replayed;
    void Note(long long at, std::string why, nlohmann::json rec = {}, nlohmann::json rep = {});
  };
  const Replay* replay_ = nullptr;
  GameApp* app_ = nullptr;
  AppOptions appOptions_;
  std::string dataDir_;
  bool ownedDir_ = false, hooked_ = false;
  int failure_ = kReplayRefused;
  std::deque<const ReplayRecord*> readings_;
  size_t at_ = 0;           // the next record
  long long inRecord_ = 0;  // frames of the current frames record already played
  long long frame_ = 0, lastMatch_ = 0;
  Divergence diverged_;
};

// Plays a replay file headless from its recorded store and compares checkpoints and the final
// state. kReplayIdentical; kReplayDiffers with the first differing frame and both dumps on err;
// kReplayRefused for a file that cannot be read, is damaged, or was recorded with another
// format version or other settings assets (the reason on err).
int PlayReplay(const std::string& path, const ReplayPlayOptions& options, std::ostream& out, std::ostream& err);
// The same on a parsed replay.
int PlayReplay(const Replay& replay, const ReplayPlayOptions& options, std::ostream& out, std::ostream& err);

// Reads and parses a replay file; false with "FILE: reason" on err.
bool LoadReplay(const std::string& path, Replay& out, std::ostream& err);

}  // namespace ringmerge::app
