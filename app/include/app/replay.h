// The replay file: a session as line-oriented JSON (docs/replay-format.md). A header line (format
// version, game version, seed, screen, frame duration, hash of the settings assets, the whole
// save store at the start), then one line per record in the order things happened (frames,
// inputs, outside readings, checkpoints), and an end line with the final state.
//
// This file only reads and writes the format; app/replay_session.h records and plays sessions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input.h"
#include "engine/kvstore.h"

namespace ringmerge::app {

// 2: frames while the application is paused step nothing, and the dump says `paused`.
constexpr int kReplayFormat = 2;
constexpr int kDefaultCheckpointEvery = 60;  // frames between two checkpoints

// The duration of one frame, from --fixed-dt or a replay: 0.1 ms to 1 s. It is kept as a float,
// so the bounds hold for the float it becomes (a tiny double would be 0 or subnormal).
constexpr double kMinFrameStep = 1e-4, kMaxFrameStep = 1;
bool IsFrameStep(double seconds);

struct ReplayHeader {
  int format = kReplayFormat;
  std::string game;  // the game version that recorded it
  unsigned long long seed = 1;
  int screenWidth = 1080, screenHeight = 1920;
  float fixedDt = 1.f / 60.f;  // the --fixed-dt of the session (frames carry their own dt)
  std::string assets;          // AssetHash of the settings assets
  int checkpointEvery = kDefaultCheckpointEvery;
  std::vector<eng::KvEntry> store;  // the save store before the launch
};

struct ReplayRecord {
  enum class Kind {
    Frames,  // count frames of dt each
    PointerDown,
    PointerUp,
    PointerMove,
    KeyDown,
    KeyUp,
    Pause,
    Focus,  // the application callbacks (on: paused / focused)
    Click,  // a button clicked by a driver, by object path
    ConsoleAction,
    ConsoleSet,
    Ad,       // the player and the ad on screen: name "close-by-player" (on) or "close"
    Screen,   // the screen changed size (width, height)
    Reading,  // a value read from outside: name is "clock" or an "ad-..." reading
    Check,    // after frame `frame`: the hash (and dump) of the state
    End,      // the session's end: frames in all, the final state
  };
  Kind kind = Kind::Frames;
  long long count = 0;  // Frames: how many; Check/End: the frame number
  float dt = 0;
  eng::Vec2 position;
  eng::KeyCode key = eng::KeyCode::A;
  bool on = false;
  std::string name;           // Click: path; console: label or name; Reading: what
  int value = 0, value2 = 0;  // ConsoleSet: value; Screen: width, height
  double reading = 0;
  std::string hash;     // Check/End
  nlohmann::json dump;  // Check/End
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayRecord> records;  // the last one is End
};

// Parses a replay file's text. Everything is checked: the first line must be a header of this
// format version (another version is refused by name before anything else is read), every
// number is in its range, records are well formed, checkpoints follow the frames and the file
// ends with exactly one End record. On failure returns false with the line number and reason.
bool ParseReplay(std::string_view text, Replay& out, std::string& error);

std::string ReplayHeaderLine(const ReplayHeader& header);  // one line, no newline
std::string ReplayRecordLine(const ReplayRecord& record);

// A hash of every file under the settings-asset folder (relative paths and contents, in sorted
// order), as 16 hex digits.
std::string AssetHash(const std::string& resourcesRoot);
std::string HashDump(const nlohmann::json& dump);  // 16 hex digits of the dump's text

const char* KeyName(eng::KeyCode key);
bool KeyFromName(const std::string& name, eng::KeyCode& out);

}  // namespace ringmerge::app
