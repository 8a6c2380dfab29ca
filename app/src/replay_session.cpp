// Recording a session into a replay and playing one back against the game.
//
// Sections: object paths (a button's path in the scene and back) / recording (SessionRecorder) /
// playing (loading, the store restored, ReplayPlayer: its preparation, frames, end).
#include "app/replay_session.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/game_app.h"
#include "app/game_view.h"
#include "app/paths.h"
#include "app/script.h"
#include "engine/kvstore.h"
#include "engine/output_file.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "framework/Platform/AdMediationService.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"

namespace ringmerge::app {

using Kind = ReplayRecord::Kind;
using Orvane::OfflineManager;
using Orvane::Platform::SimulatedAdMediation;

namespace {

// LoadReplay spells this limit out as 1 GiB in its refusal text, so the two have to change
// together.
constexpr size_t kMaxReplayBytes = size_t{1} << 30;

// Path segments escape '\', '/' and '#' with a backslash.
std::string Escape(const std::string& name) {
  // A name such as a/b#2 becomes a\/b\#2, and SplitPath turns it back into the same single name.
  std::string out;
  for (char c : name) {
    if (c == '\\' || c == '/' || c == '#') out += '\\';
    out += c;
  }
  return out;
}

// Splits a path into (name, k) segments; false when it is malformed.
bool SplitPath(const std::string& path, std::vector<std::pair<std::string, int>>& out) {
  std::string name;
  bool hasIndex = false;
  int index = 0;
  // Ends the current segment and resets the state for the next one. A segment with neither a name
  // nor an index is refused, so the empty path, "a//b" and "a/" are all malformed, while "#2" is
  // accepted as the third object with an empty name.
  auto close = [&] {
    if (name.empty() && !hasIndex) return false;
    out.emplace_back(name, index);
    name.clear();
    hasIndex = false;
    index = 0;
    return true;
  };
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // Once a bare '#' has been seen, only digits or the '/' that ends the segment may follow.
    if (hasIndex) {
      if (c == '/') {
        if (!close()) return false;
      } else if (c >= '0' && c <= '9' && index < 100000) {
        // The bound is tested before the digit is added: 99999 can still grow to 999999, which
        // then takes no further digit, so the int cannot overflow.
        index = index * 10 + (c - '0');
      } else {
        return false;
      }
    } else if (c == '\\') {
      // The character after a backslash is taken literally, whatever it is; a backslash at the
      // very end has nothing to escape and makes the path malformed.
      if (++i >= path.size()) return false;
      name += path[i];
    } else if (c == '/') {
      if (!close()) return false;
    } else if (c == '#') {
      hasIndex = true;
    } else {
      name += c;
    }
  }
  // No '/' follows the last segment, so it is closed here.
  return close();
}

// Counts the living siblings of the same name that stand before the object. ObjectAtPath skips
// dead objects in the same way, and the two must keep agreeing or an index would lead to another
// object.
template <class Range>
int SameNameBefore(const Range& siblings, const eng::Object& object) {
  int k = 0;
  for (const eng::Object* s : siblings) {
    if (s == &object) break;
    if (s->IsAlive() && s->name() == object.name()) ++k;
  }
  return k;
}

}  // namespace

// Builds the path from the root down by recursing into the parent. The index is written only when
// it is above zero: the first living Button under Panel is "Panel/Button", the second
// "Panel/Button#1". The result depends on the order and the living siblings at the time of the
// call, so it is good only for a scene in the same state.
std::string ObjectPath(const eng::Object& object) {
  const auto& siblings = object.parent() ? object.parent()->children() : object.engine().roots();
  const int k = SameNameBefore(siblings, object);
  std::string segment = Escape(object.name()) + (k > 0 ? "#" + std::to_string(k) : "");
  return object.parent() ? ObjectPath(*object.parent()) + "/" + segment : segment;
}

// Walks the segments down from the engine's roots and gives null when the path is malformed or
// when one of its steps has no living match.
eng::Object* ObjectAtPath(eng::Engine& engine, const std::string& path) {
  std::vector<std::pair<std::string, int>> segments;
  if (!SplitPath(path, segments)) return nullptr;
  eng::Object* at = nullptr;
  for (const auto& [name, k] : segments) {
    const auto& level = at ? at->children() : engine.roots();
    eng::Object* next = nullptr;
    // Moves on only for living objects with the right name, because the && stops before the
    // increment for the others. With k = 1 the first match compares 0 and raises it to 1, and the
    // second match is taken.
    int seen = 0;
    for (eng::Object* o : level)
      if (o->IsAlive() && o->name() == name && seen++ == k) {
        next = o;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

// ---------------------------------------------------------------------------------------------
// Recording

SessionRecorder::SessionRecorder(int checkpointEvery) : checkpointEvery_(checkpointEvery < 1 ? 1 : checkpointEvery) {}

// The taps and hooks set in Begin capture this recorder, so they must be gone before it is. A
// recorder that was never begun leaves them alone, since they may belong to someone else.
SessionRecorder::~SessionRecorder() {
  if (!app_) return;
  eng::SetInputTap(nullptr);
  Orvane::DebugConsole::SetCommandTap(nullptr);
  OfflineManager::SetClock(nullptr);
  SimulatedAdMediation::SetReadingHook(nullptr);
  SimulatedAdMediation::SetPlayerTap(nullptr);
}

// Turns the open run of frames into one line. A count of zero means that no run is open, so
// calling this twice in a row adds nothing.
void SessionRecorder::FlushFrames() {
  if (pendingFrames_.count == 0) return;
  lines_.push_back(ReplayRecordLine(pendingFrames_));
  pendingFrames_.count = 0;
}

// The open run of frames is written first, so that the frames played before this event also stand
// before it in the replay.
void SessionRecorder::Add(const ReplayRecord& r) {
  FlushFrames();
  lines_.push_back(ReplayRecordLine(r));
}

// Takes down the starting state, then sets the taps that report to Add. What happens before this
// call is not recorded as events; it shows only through the options and the store copied here. The
// app is kept by pointer and must stay alive while frames and marks are taken.
void SessionRecorder::Begin(GameApp& app) {
  app_ = &app;
  const AppOptions& o = app.options();
  header_.game = RINGMERGE_VERSION;
  header_.seed = o.seed;
  header_.screenWidth = lastWidth_ = o.screenWidth;
  header_.screenHeight = lastHeight_ = o.screenHeight;
  header_.fixedDt = o.fixedDt;
  header_.assets = AssetHash(eng::Resources::Root());
  header_.checkpointEvery = checkpointEvery_;
  // The saved data as it is now becomes the starting point of the replay; RestoreStore writes it
  // back before the game is built for playback.
  header_.store = eng::KvStore::Default().All();

  eng::SetInputTap([this](const eng::InputRecord& in) {
    ReplayRecord r;
    r.position = in.position;
    r.key = in.key;
    r.on = in.on;
    switch (in.kind) {
      case eng::InputRecord::Kind::PointerDown: r.kind = Kind::PointerDown; break;
      case eng::InputRecord::Kind::PointerUp: r.kind = Kind::PointerUp; break;
      case eng::InputRecord::Kind::PointerMove: r.kind = Kind::PointerMove; break;
      case eng::InputRecord::Kind::KeyDown: r.kind = Kind::KeyDown; break;
      case eng::InputRecord::Kind::KeyUp: r.kind = Kind::KeyUp; break;
      case eng::InputRecord::Kind::Pause: r.kind = Kind::Pause; break;
      case eng::InputRecord::Kind::Focus: r.kind = Kind::Focus; break;
      case eng::InputRecord::Kind::Click:
        // A click without a target has no path to record, so it is dropped whole.
        if (!in.target) return;
        r.kind = Kind::Click;
        // The path is worked out at once, because it depends on which siblings are alive now.
        // NextFrame looks it up again in the replayed scene.
        r.name = ObjectPath(*in.target);
        break;
    }
    Add(r);
  });
  Orvane::DebugConsole::SetCommandTap([this](bool isAction, const std::string& name, int value) {
    ReplayRecord r;
    r.kind = isAction ? Kind::ConsoleAction : Kind::ConsoleSet;
    r.name = name;
    r.value = value;
    Add(r);
  });
  // Records a value the game reads from outside and hands it back unchanged, so recording does not
  // alter what the game sees. The name is kept so that playback can check that the same thing is
  // asked for in the same order.
  auto reading = [this](const char* what, double live) {
    ReplayRecord r;
    r.kind = Kind::Reading;
    r.name = what;
    r.reading = live;
    Add(r);
    return live;
  };
  OfflineManager::SetClock([reading] { return reading("clock", OfflineManager::DeviceNow()); });
  SimulatedAdMediation::SetReadingHook(reading);
  SimulatedAdMediation::SetPlayerTap([this](const char* what, bool on) {
    ReplayRecord r;
    r.kind = Kind::Ad;
    r.name = what;
    r.on = on;
    Add(r);
  });
}

// Counts a finished frame and joins equal steps into one record: three frames of 0.5 and one of
// 0.25 become two records with counts 3 and 1. Calls before Begin are ignored.
void SessionRecorder::AfterFrame(float dt) {
  if (!app_) return;
  ++frames_;
  // The steps are compared exactly, since playback feeds the recorded dt to the game and even a
  // tiny difference could change the result.
  if (pendingFrames_.count > 0 && pendingFrames_.dt != dt) FlushFrames();
  pendingFrames_.kind = Kind::Frames;
  pendingFrames_.dt = dt;
  ++pendingFrames_.count;
  // With an interval of 60 the state is dumped after frames 60, 120 and so on. The constructor
  // raises the interval to at least 1, so this never divides by zero. Add closes the open run
  // first, which puts the check right behind the frame it describes.
  if (frames_ % checkpointEvery_ == 0) {
    ReplayRecord c;
    c.kind = Kind::Check;
    c.count = frames_;
    c.dump = DumpGame(app_->engine());
    c.hash = HashDump(c.dump);
    Add(c);
  }
}

// Only a real change is recorded; the first comparison is against the size that Begin put into the
// header.
void SessionRecorder::ScreenSize(int width, int height) {
  if (!app_ || (width == lastWidth_ && height == lastHeight_)) return;
  lastWidth_ = width;
  lastHeight_ = height;
  ReplayRecord r;
  r.kind = Kind::Screen;
  r.value = width;
  r.value2 = height;
  Add(r);
}

// Marks a point at which the recording can later be cut, with the state dumped now because the
// game moves on. Before Begin the dump stays null.
SessionRecorder::Mark SessionRecorder::Here() {
  FlushFrames();  // later frames go into a record of their own, after the mark
  Mark m;
  m.records = lines_.size();
  m.frames = frames_;
  if (app_) m.dump = DumpGame(app_->engine());
  return m;
}

// Writes the recording up to the mark: a mark taken at 40 lines yields those 40 even if the
// recorder has since grown to 55. The closing record carries the marked frame count and state.
std::string SessionRecorder::Text(const Mark& mark) const {
  std::string text = ReplayHeaderLine(header_) + "\n";
  for (size_t i = 0; i < mark.records && i < lines_.size(); ++i) text += lines_[i] + "\n";
  ReplayRecord end;
  end.kind = Kind::End;
  end.count = mark.frames;
  // A mark without a dump gets an empty object, and the hash is taken from what is really written,
  // so the dump and its hash agree.
  end.dump = mark.dump.is_object() ? mark.dump : nlohmann::json::object();
  end.hash = HashDump(end.dump);
  return text + ReplayRecordLine(end) + "\n";
}

bool SessionRecorder::Write(const std::string& path, const Mark& mark, std::ostream& err) const {
  // A reader never sees half a replay, and only a regular file or a new name is replaced.
  if (std::string why; !eng::WriteOutputFile(path, Text(mark), why, true)) {
    err << "ringmerge: cannot write the replay " << path << ": " << why << "\n";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Playing

bool LoadReplay(const std::string& path, Replay& out, std::ostream& err) {
  std::string text;
  switch (ReadInputFile(path, kMaxReplayBytes, text)) {
    case InputRead::Ok: break;
    case InputRead::Unreadable: err << "ringmerge: cannot read the replay " << path << "\n"; return false;
    case InputRead::NotRegular: err << "ringmerge: the replay " << path << " is not a regular file\n"; return false;
    case InputRead::TooLarge:
      err << "ringmerge: the replay " << path << " is larger than 1 GiB: refused\n";
      return false;
  }
  std::string error;
  if (!ParseReplay(text, out, error)) {
    err << "ringmerge: the replay " << path << " is refused: " << error << "\n";
    return false;
  }
  return true;
}

// The replay lives in this function until playback is over, which matters because the player keeps
// pointers into it.
int PlayReplay(const std::string& path, const ReplayPlayOptions& options, std::ostream& out, std::ostream& err) {
  Replay replay;
  if (!LoadReplay(path, replay, err)) return kReplayRefused;
  return PlayReplay(replay, options, out, err);
}

namespace {

// Text from the file reaches the terminal escaped: JSON with every byte beyond ASCII as \u, names
// as the script driver quotes them.
std::string DumpLine(const nlohmann::json& j) {
  // Invalid UTF-8 is replaced rather than thrown on, so a damaged name cannot end the program
  // while an error is being printed. The indent of -1 keeps the dump on one line.
  return j.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}
std::string Quoted(const std::string& name) { return "'" + QuoteScriptText(name) + "'"; }

bool RestoreStore(const std::vector<eng::KvEntry>& entries, std::ostream& err) {
  auto& store = eng::KvStore::Default();
  eng::KvStore::Batch batch(store, "replay store");
  // The old entries go first, or keys that the recording does not have would remain and the game
  // would start from another state.
  bool ok = store.DeleteAll();
  // Save stands to the left of && so that it runs for each entry even after a failure. One failure
  // keeps ok false, and Commit is then not called.
  for (const auto& e : entries) ok = store.Save(e.key, e.value) && ok;
  if (!ok || !batch.Commit()) {
    err << "ringmerge: cannot write the recorded save store into " << eng::KvStore::DataDir() << "\n";
    return false;
  }
  return true;
}

}  // namespace

void ReplayPlayer::Divergence::Note(long long at, std::string why, nlohmann::json rec, nlohmann::json rep) {
  // The first difference is kept and later ones are dropped, since they may be mere consequences
  // of it.
  if (found) return;
  found = true;
  frame = at;
  what = std::move(why);
  recorded = std::move(rec);
  replayed = std::move(rep);
}

// The hooks capture this player and must not outlive it. The store is closed before its folder is
// deleted, and only a folder the player made itself is removed; errors in the removal are ignored.
ReplayPlayer::~ReplayPlayer() {
  if (hooked_) {
    OfflineManager::SetClock(nullptr);
    SimulatedAdMediation::SetReadingHook(nullptr);
  }
  if (ownedDir_) {
    eng::KvStore::CloseDefault();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
}

// Readies everything the game needs before it is built: assets, data folder, store, options and
// readings. Version and assets are checked before a folder is made or written to. The replay is
// kept by pointer, so it must outlive the player. After false, failure() gives the exit code.
bool ReplayPlayer::Prepare(const Replay& replay, const ReplayPlayOptions& options, std::ostream& err) {
  replay_ = &replay;
  const ReplayHeader& h = replay.header;
  // The assets as a game finds them: named, installed beside the binary, or the source tree's.
  if (const std::string dir = FindResourceDir(options.resourcesDir); !dir.empty()) eng::Resources::SetRoot(dir);
  // Another version draws and plays otherwise (the same seed gives another game).
  if (h.game != RINGMERGE_VERSION) {
    err << "ringmerge: the replay was recorded by ringmerge " << h.game.substr(0, 80) << ", this is "
        << RINGMERGE_VERSION << ": refused, another version of the game does not play it the same\n";
    return false;
  }
  if (const std::string here = AssetHash(eng::Resources::Root()); here != h.assets) {
    err << "ringmerge: the replay was recorded with other settings assets (hash " << h.assets << "; the assets in "
        << eng::Resources::Root() << " hash to " << here << "): refused, it would not play the same game\n";
    return false;
  }
  if (options.dataDir.empty()) {
    std::string why;
    dataDir_ = MakeTempFolder("ringmerge-replay", why);
    if (dataDir_.empty()) {
      err << "ringmerge: cannot make a data folder for the replay: " << why << "\n";
      return false;
    }
    // Set only once the folder exists, because it is what lets the destructor delete dataDir_.
    ownedDir_ = true;
  } else {
    dataDir_ = options.dataDir;
  }
  eng::KvStore::SetDataDir(dataDir_);
  // The lock first: nothing is written into a folder another game is using.
  std::string why;
  switch (eng::KvStore::LockDataDir(&why)) {
    case eng::LockState::Busy:
      err << "ringmerge: " << kAlreadyRunning << ": " << dataDir_ << "\n";
      failure_ = kExitAlreadyRunning;
      return false;
    case eng::LockState::Blocked:
      err << "ringmerge: " << why << "\n";
      failure_ = kExitAlreadyRunning;
      return false;
    default: break;
  }
  if (!ownedDir_ && !options.replaceStore) {
    std::error_code ec;
    // The status of save.db itself is asked for, not that of a link's target, so a link that leads
    // nowhere also counts as an existing store.
    const auto type = std::filesystem::symlink_status(std::filesystem::path(dataDir_) / "save.db", ec).type();
    if (!ec && type != std::filesystem::file_type::not_found) {
      err << "ringmerge: " << dataDir_ << " holds a save store; the replay would replace it with the recorded one: "
          << "refused (add --replace-store to replace it, or leave out --data-dir)\n";
      return false;
    }
  }
  if (!RestoreStore(h.store, err)) return false;

  // Seed, step and screen size come from the recording, so that the game starts under the recorded
  // conditions.
  appOptions_ = AppOptions{};
  appOptions_.dataDir = dataDir_;
  appOptions_.resourcesDir = options.resourcesDir;
  appOptions_.seed = h.seed;
  appOptions_.seedGiven = true;
  appOptions_.fixedDt = h.fixedDt;
  appOptions_.screenWidth = h.screenWidth;
  appOptions_.screenHeight = h.screenHeight;

  // Readings are fed back in the order they were taken, from the moment the game launches.
  readings_.clear();
  // The queue points into the replay's records, which therefore must not change while the player
  // is in use.
  for (const auto& r : replay.records)
    if (r.kind == Kind::Reading) readings_.push_back(&r);
  // Answers a reading with the recorded value if the next one in the queue has the same name. If
  // another name is in front, or none is left, the difference is noted, the queue stays as it is
  // and the game goes on with the live value.
  auto next = [this](const char* what, double live) {
    if (readings_.empty() || readings_.front()->name != what) {
      diverged_.Note(frame_, std::string("the game read ") + what + " where the recording has " +
                                 (readings_.empty() ? std::string("no more readings")
                                                    : "a reading of " + QuoteScriptText(readings_.front()->name)));
      return live;
    }
    const double v = readings_.front()->reading;
    readings_.pop_front();
    return v;
  };
  OfflineManager::SetClock([next] { return next("clock", OfflineManager::DeviceNow()); });
  SimulatedAdMediation::SetReadingHook(next);
  hooked_ = true;
  return true;
}

// Applies the recorded events up to and including the next frame. True means that a frame ran and
// nothing differs so far; false means the end, a difference, or no app attached. at_ is the
// current record and inRecord_ the number of frames already played from it.
bool ReplayPlayer::NextFrame() {
  if (!app_ || !replay_) return false;
  auto& e = app_->engine();
  const auto& records = replay_->records;
  while (!diverged_.found && at_ < records.size()) {
    const ReplayRecord& r = records[at_];
    switch (r.kind) {
      case Kind::Frames:
        app_->Frame(r.dt);
        ++frame_;
        // A record with count 3 stays current for three calls; the third resets inRecord_ and
        // moves on to the next record.
        if (++inRecord_ >= r.count) inRecord_ = 0, ++at_;
        // The frame itself can note a difference, through a reading that does not match the queue.
        return !diverged_.found;
      case Kind::PointerDown: e.input().PointerDown(r.position); break;
      case Kind::PointerUp: e.input().PointerUp(r.position); break;
      case Kind::PointerMove: e.input().PointerMove(r.position); break;
      case Kind::KeyDown: e.input().KeyDown(r.key); break;
      case Kind::KeyUp: e.input().KeyUp(r.key); break;
      case Kind::Pause: e.SendApplicationPause(r.on); break;
      case Kind::Focus: e.SendApplicationFocus(r.on); break;
      case Kind::Click: {
        eng::Object* o = ObjectAtPath(e, r.name);
        eng::Button* b = o ? o->GetComponent<eng::Button>() : nullptr;
        // The object may be missing, may have no button, or the button may refuse the click; all
        // three count as a difference.
        if (!b || !b->Click())
          diverged_.Note(frame_, "the recorded click on " + Quoted(r.name) + " finds no button that takes it");
        break;
      }
      case Kind::ConsoleAction:
        if (!Orvane::DebugConsole::RunAction(r.name))
          diverged_.Note(frame_, "no console action labelled " + Quoted(r.name));
        break;
      case Kind::ConsoleSet:
        if (!Orvane::DebugConsole::SetVariable(r.name, r.value))
          diverged_.Note(frame_, "no console variable named " + Quoted(r.name));
        break;
      case Kind::Ad:
        // Without simulated ads the event is passed over. A name other than close-by-player closes
        // the ad on screen.
        if (auto* ads = Orvane::Platform::SimulatedAds()) {
          if (r.name == "close-by-player") ads->SetCloseByPlayer(r.on);
          else ads->CloseAdOnScreen();
        }
        break;
      case Kind::Screen: app_->SetScreenSize(r.value, r.value2); break;
      case Kind::Reading: break;  // fed back when the game asks
      case Kind::Check:
      case Kind::End: {
        // Only the hashes decide whether the states match; the two dumps are kept for Finish to
        // print.
        nlohmann::json now = DumpGame(e);
        if (HashDump(now) != r.hash)
          diverged_.Note(frame_, r.kind == Kind::End ? "the final state differs" : "the state differs at a checkpoint",
                         r.dump, now);
        else lastMatch_ = frame_;
        break;
      }
    }
    // Frame records never get here, as they return above and advance at_ themselves.
    ++at_;
  }
  // At the end the queue must be empty: readings left over mean that the game asked less often
  // than it did while recording.
  if (!diverged_.found && at_ >= records.size() && !readings_.empty())
    diverged_.Note(frame_, std::to_string(readings_.size()) + " recorded readings were never asked for");
  return false;
}

// Looks ahead to the step of the next frame without consuming anything. Inside a half-played run
// that is the run's own dt; with no frames left it is 0.
float ReplayPlayer::NextDt() const {
  if (!replay_) return 0;
  for (size_t i = at_; i < replay_->records.size(); ++i)
    if (replay_->records[i].kind == Kind::Frames) return replay_->records[i].dt;
  return 0;
}

// Reports a difference first, then a replay that was stopped early, and only then success. It is
// meant to be called once NextFrame has returned false.
int ReplayPlayer::Finish(std::ostream& out, std::ostream& err) {
  if (diverged_.found) {
    err << "ringmerge: the replay differs at frame " << diverged_.frame << ": " << diverged_.what << " (frame "
        << lastMatch_ << " was the last that matched)\n";
    // Differences other than failed checks carry no dump of the game, so its present state is
    // dumped here.
    if (diverged_.replayed.is_null() && app_) diverged_.replayed = DumpGame(app_->engine());
    err << "recorded: "
        << (diverged_.recorded.is_null() ? std::string("(no dump recorded at this frame)")
                                         : DumpLine(diverged_.recorded))
        << "\n";
    err << "replayed: " << DumpLine(diverged_.replayed) << "\n";
    return kReplayDiffers;
  }
  if (!replay_ || at_ < replay_->records.size()) {
    err << "ringmerge: the replay was left at frame " << frame_ << ", before its end\n";
    return kReplayDiffers;
  }
  out << DumpLine({{"replay", "identical"}, {"frames", frame_}}) << "\n";
  return kReplayIdentical;
}

// The player is declared before the app, so the app is destroyed first, while the hooks and the
// data folder still exist. Prepare must come before the app is built and Attach before the first
// NextFrame.
int PlayReplay(const Replay& replay, const ReplayPlayOptions& options, std::ostream& out, std::ostream& err) {
  ReplayPlayer player;
  if (!player.Prepare(replay, options, err)) return player.failure();
  GameApp app(player.appOptions());
  player.Attach(app);
  if (!app.Boot()) return kReplayRefused;
  while (player.NextFrame()) {}
  return player.Finish(out, err);
}

}  // namespace ringmerge::app
