// Recording a session into a replay and playing one back (the format is app/replay.h).
//
// A SessionRecorder attached to a GameApp before Boot notes everything that reaches the game
// from outside: frames and their dt, pointer, key and application input, driver clicks, console
// commands, screen sizes, and the readings the game takes of the device clock and of the ad
// mediation. Every checkpointEvery frames it notes a checkpoint (the state dump and its hash).
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "app/replay.h"

namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace ringmerge::app {

class GameApp;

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
