// The chaos player: launches the real game as a child on a script pipe, plays it with random
// taps, presses, pauses, leaves and kills, and checks every dump against a model of the store.
//
// Sections: the child process (Child) / the shared helpers and a run's record / the player
// (Chaos: randomness, the child, failing, the store and the event file, reading a dump, the
// checks, one step) / RunChaos, the entry point with its data folder.
#include "app/chaos.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "app/paths.h"
#include "app/session.h"
#include "engine/json_text.h"
#include "engine/kvstore.h"
#include "engine/resources.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"
#include "game/Managers/SaveKeys.h"
#include "game/Packs/Colors.h"

// The child gets our own environment through this; POSIX leaves the declaration to the program.
extern char** environ;

namespace ringmerge::app {

using nlohmann::json;

// The "failure" key is present just when something failed, so a reader can test for the key
// itself. The data folder and the long details stay out of the JSON.
json ChaosReport::ToJson() const {
  json j;
  j["seed"] = seed;
  j["steps"] = steps;
  j["relaunches"] = relaunches;
  j["kills"] = kills;
  j["presses"] = presses;
  j["taps"] = taps;
  j["purchases"] = purchases;
  j["payouts"] = payouts;
  j["runs"] = runs;
  j["checks"] = checks;
  j["frames"] = frames;
  j["wallSeconds"] = wallSeconds;
  if (!failure.empty()) j["failure"] = failure;
  return j;
}

namespace {

constexpr int kAnswerTimeoutMs = 120'000;  // a game that says nothing for two minutes hangs
constexpr double kMoneyTolerance = 0.01;   // the balance is a 32-bit float
constexpr int kHighestValue = 40;          // no piece gets anywhere near 2^40

// One launch of the game: a child process whose standard input and output are pipes to us and
// whose standard error goes to a file.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // A Child that goes out of scope with its process still running ends it and reaps it, so an
  // early return leaves no stray game behind.
  ~Child() { Kill(); }

  // args must not be empty: args[0] is both the program path and the child's first argument. After
  // a failure both pipes are closed again and running() stays false.
  bool Start(const std::vector<std::string>& args, const std::string& logPath, std::string& error) {
    int in[2], out[2];
    // Close-on-exec keeps the child from inheriting our ends of the pipes. If it held a copy of
    // the write end of its own input, it would not see end of file when we close ours.
    if (pipe2(in, O_CLOEXEC) != 0) {
      error = std::string("cannot make a pipe: ") + std::strerror(errno);
      return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
      error = std::string("cannot make a pipe: ") + std::strerror(errno);
      close(in[0]);
      close(in[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 on 0 and 1 do not carry the close-on-exec flag, so these two ends
    // survive into the new program.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copies of the child's ends must go. With out[1] still open here, read would not report
    // the end of the output after the child has died.
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
      close(in[1]);
      close(out[0]);
      // The spawn may have left something in pid_; -1 makes running(), Finish and Kill treat this
      // as no child at all.
      pid_ = -1;
      error = "cannot start " + args[0] + ": " + std::strerror(rc);
      return false;
    }
    toChild_ = in[1];
    fromChild_ = out[0];
    // The same Child is started again after a leave or a kill, and bytes left from the previous
    // process must not be read as answers of the new one.
    buffer_.clear();
    return true;
  }

  bool running() const { return pid_ > 0; }

  // A pipe may take just part of the text, so this writes on from where the last write ended.
  // False means the child no longer reads; that relies on SIGPIPE being ignored, which RunChaos
  // sets up.
  bool Send(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(toChild_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // The next line the child writes; nullopt at its end or when it says nothing for too long.
  std::optional<std::string> ReadLine(bool* timedOut) {
    *timedOut = false;
    for (;;) {
      // One read can bring several lines or part of one. Whatever follows the newline stays in
      // buffer_ for the next call, so a full line is returned without touching the pipe.
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      pollfd p{fromChild_, POLLIN, 0};
      // The limit restarts with each chunk that arrives: it measures silence, not the time a whole
      // line takes.
      const int ready = poll(&p, 1, kAnswerTimeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        *timedOut = true;
        return std::nullopt;
      }
      char chunk[65536];
      ssize_t n = read(fromChild_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      // Zero is the end of the output. Text without a closing newline is not handed out as a line.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Closes its input and waits for it: its exit code, or 128 + the signal that ended it.
  int Finish() {
    // Without a child there is no exit code, hence -1. This waits without a time limit, so Ask
    // uses Kill instead for a game that has stopped answering.
    if (pid_ <= 0) return -1;
    CloseFds();
    return Wait();
  }

  // SIGKILL cannot be caught, so the game gets no chance to save. Waiting afterwards means the
  // process is really gone when this returns, before a new one opens the same folder.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    CloseFds();
    Wait();
  }

 private:
  void CloseFds() {
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
    // The -1 marks both as closed, so a later call cannot close a descriptor number that has been
    // handed out again.
    toChild_ = fromChild_ = -1;
  }
  int Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    // A reaped process id may be reused by the system, so it is forgotten at once. A child ended
    // by SIGKILL (9) gives 128 + 9 = 137, which cannot be confused with a plain exit code such as
    // 1.
    pid_ = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }

  pid_t pid_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  std::string buffer_;
};

std::string SelfPath() {
  char buf[PATH_MAX];
  // readlink does not write a terminating zero, so one byte of the buffer is held back for the one
  // set below.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "ringmerge";
  buf[n] = 0;
  return buf;
}

// Keeps a sliding window of the newest lines, so a long log costs little memory. A file that
// cannot be opened gives an empty string.
std::string Tail(const std::string& path, size_t lines) {
  std::ifstream in(path);
  std::deque<std::string> last;
  std::string line;
  while (std::getline(in, line)) {
    last.push_back(line);
    if (last.size() > lines) last.pop_front();
  }
  std::string out;
  for (auto& l : last) out += "    " + l + "\n";
  return out;
}

// The run as the store keeps it between launches.
struct RunRecord {
  bool kept = false;  // a run in progress is saved ("NewGame" false)
  // One number per slot of the board, in the dump's own form, with -1 for an empty slot.
  json slots;
  int cylinder = 1;
  int score = 0;
};

// Pause and Focus go away and come back within one process. Leave quits properly and relaunches;
// Kill ends the process without notice and relaunches.
enum class Action { Press, DoublePress, Tap, DoubleTap, Pause, Focus, Wait, Leave, Kill };
enum class Mood { Usual, Steady, Restless };

class Chaos {
 public:
  Chaos(const ChaosOptions& o, ChaosReport& r, std::string dataDir, std::string binary)
      : opt_(o), report_(r), dataDir_(std::move(dataDir)), binary_(std::move(binary)), rng_(o.seed) {
    logPath_ = (std::filesystem::path(dataDir_) / "chaos-game.log").string();
    analyticsPath_ = (std::filesystem::path(dataDir_) / "analytics.jsonl").string();
  }

  std::string details;  // what the report's failure line leaves out

  // The order matters: old events are skipped before the launch so that those of the new game
  // count, and FirstLook sets the model's starting point before any step is checked. A failure at
  // step 0 therefore happened before play began.
  void Run() {
    // The pack list supplies the prices and the store keys of ownership; without it neither money
    // nor purchases could be checked.
    if (auto list = eng::Resources::Load<ColorList>(Orvane::OrvaneResourcesPaths::ColorList)) packs_ = list->colorArray;
    if (packs_.empty()) return Fail("the colour packs cannot be read");
    SkipOldEvents();
    if (!Launch()) return;
    FirstLook();
    for (step_ = 1; step_ <= opt_.steps && report_.failure.empty(); ++step_) {
      Step();
      report_.steps = step_;
    }
    if (child_.running() && report_.failure.empty()) {
      // The result of Send is ignored on purpose of the exit code: if the game is already gone,
      // Finish still collects how it ended, and a code other than 0 is reported.
      const int code = (child_.Send("quit\n"), child_.Finish());
      if (code != 0) Fail("the game exited with code " + std::to_string(code) + " on leaving");
    }
    // After a failure the game may still be running; otherwise this does nothing.
    child_.Kill();
  }

 private:
  // --- randomness ---
  long long Below(long long n) {
    // Every choice of the player comes from this one generator, so a seed repeats the same draws
    // as long as the game answers the same. An added or removed draw shifts all choices after it.
    // A range of 0 or 1 gives 0 and uses up no draw.
    return n <= 1 ? 0 : static_cast<long long>(rng_() % static_cast<unsigned long long>(n));
  }
  bool Chance(int percent) { return Below(100) < percent; }
  // Short waits are the common case, to catch the game in the middle of things: 55 in 100 draws
  // give 0 to 8 frames, 30 give 9 to 60 and 15 give 61 to 240.
  long long FramesAfter() {
    const long long r = Below(100);
    if (r < 55) return Below(9);
    if (r < 85) return 9 + Below(52);
    return 61 + Below(180);
  }

  // --- the child ---
  bool Launch() {
    homeSaving_ = false;
    std::vector<std::string> args{
        binary_,      "--headless",
        "--script",   "-",
        "--data-dir", dataDir_,
        "--seed",     std::to_string(opt_.seed * 1'000'003ULL + static_cast<unsigned long long>(launches_))};
    if (!opt_.resourcesDir.empty()) args.insert(args.end(), {"--resources", opt_.resourcesDir});
    std::string error;
    if (!child_.Start(args, logPath_, error)) {
      Fail(error);
      return false;
    }
    if (launches_++ > 0) ++report_.relaunches;
    const long long mood = Below(100);
    mood_ = mood < 25 ? Mood::Steady : mood < 40 ? Mood::Restless : Mood::Usual;
    history_.push_back("# launch " + std::to_string(launches_) + "\n");
    return Ask("dump\n");
  }

  // Sends commands ending in "dump" and reads the dump back into last_.
  bool Ask(const std::string& commands) {
    history_.push_back(commands);
    if (history_.size() > 40) history_.pop_front();
    std::istringstream in(commands);
    std::string c;
    while (in >> c) {
      if (c == "frames") {
        long long n = 0;
        in >> n;
        report_.frames += n;
      } else if (c == "tap" || c == "press") {
        ++report_.frames;
      }
    }
    bool timedOut = false;
    std::optional<std::string> line;
    if (child_.Send(commands)) line = child_.ReadLine(&timedOut);
    if (!line) {
      const std::string why = timedOut ? "the game stopped answering" : "the game ended unasked";
      int code = timedOut ? (child_.Kill(), -1) : child_.Finish();
      Fail(why + (code >= 0 ? " (exit code " + std::to_string(code) + ")" : ""));
      return false;
    }
    json d = eng::ParseJson(*line).value_or(json());
    if (!d.is_object()) {
      Fail("the game answered a dump with: " + *line);
      return false;
    }
    last_ = std::move(d);
    history_.push_back("#   -> " + State(last_) + "\n");
    return true;
  }

  // --- failing ---
  void Fail(const std::string& what) {
    // The first failure is the one that counts. Those after it may merely follow from a model that
    // no longer fits the game.
    if (!report_.failure.empty()) return;
    report_.failure = "seed " + std::to_string(opt_.seed) + ", step " + std::to_string(step_) + ": " + what;
    std::ostringstream d;
    d << "  data folder: " << dataDir_ << "\n";
    if (!last_.is_null()) d << "  last dump: " << last_.dump() << "\n";
    if (!leftDump_.is_null()) d << "  last dump before the last leave: " << leftDump_.dump() << "\n";
    d << "  last commands (oldest first):\n";
    for (auto& h : history_) {
      std::istringstream lines(h);
      std::string l;
      while (std::getline(lines, l)) d << "    " << l << "\n";
    }
    // The log is truncated at each start, so these lines come from the latest launch alone.
    d << "  the game's log, last lines:\n" << Tail(logPath_, 15);
    details = d.str();
  }
  // Returns the result so that a caller can stop where the following checks would make no sense,
  // as CheckBoard does when the size is wrong. A caller that ignores it carries on, and Fail keeps
  // the first message.
  bool Check(bool ok, const std::string& what) {
    ++report_.checks;
    if (!ok) Fail(what);
    return ok;
  }

  // --- the store and the event file, as the next launch will read them ---
  eng::KvStore& Store() { return eng::KvStore::Default(); }
  std::set<int> Owned() {
    std::set<int> owned;
    for (size_t i = 0; i < packs_.size(); ++i)
      if (Store().LoadBool(packs_[i].colorsName, false)) owned.insert(static_cast<int>(i));
    return owned;
  }
  void SkipOldEvents() {
    std::ifstream in(analyticsPath_, std::ios::binary | std::ios::ate);
    eventsOffset_ = in ? static_cast<long long>(in.tellg()) : 0;
  }
  std::vector<json> NewEvents() {
    std::vector<json> events;
    std::ifstream in(analyticsPath_, std::ios::binary);
    if (!in) return events;
    in.seekg(eventsOffset_);
    std::string line;
    while (std::getline(in, line)) {
      if (in.eof()) break;  // a line still being written
      eventsOffset_ += static_cast<long long>(line.size()) + 1;
      json e = eng::ParseJson(line).value_or(json());
      if (e.is_object() && e.value("kind", "") == "event") events.push_back(std::move(e));
    }
    return events;
  }
  static int Param(const json& event, const std::string& name) {
    for (auto& p : event.value("params", json::array()))
      if (p.value("name", "") == name && p["value"].is_number_integer()) return p["value"].get<int>();
    return INT_MIN;
  }

  // --- reading a dump ---
  static std::string State(const json& d) { return d.value("state", ""); }
  static float Balance(const json& d) { return d.value("currency", 0.f); }
  // A missing or non-integer value gives def, so callers choose one that suits their check:
  // CheckBoard passes 0 for the cylinder, which is below its minimum of 1.
  static int Int(const json& d, const char* key, int def = 0) {
    return d.contains(key) && d[key].is_number_integer() ? d[key].get<int>() : def;
  }
  // The NewMatch popup counts as play: the run behind it is still open and is saved like one in
  // "Game".
  static bool InRun(const std::string& state) { return state == "Game" || state == "NewMatch"; }
  json EmptySlots() const { return json(std::vector<int>(slotCount_, -1)); }

  // Without a kept run the dump's board is ignored and the record is that of a fresh start: empty
  // slots, cylinder 1, score 0.
  RunRecord RecordOf(const json& d, bool kept) const {
    RunRecord r;
    r.kept = kept;
    r.slots = kept ? d["slots"] : EmptySlots();
    r.cylinder = kept ? Int(d, "cylinder", 1) : 1;
    r.score = kept ? Int(d, "score") : 0;
    return r;
  }

  RunRecord Saved() const { return saved_.kept ? saved_ : RecordOf(last_, false); }

  // A go-offline notice now (pause, focus lost, Home, leaving): what it saves of the run.
  // Elsewhere the saved run stays as it is: the menu shows and saves that same run (right after
  // a scene load, before the scene's first frame, the dump does not show it yet).
  // The score saver runs in every state.
  void SavedNow() {
    // last_ must still show the game as it is when the notice comes, so this is called before the
    // commands are sent, with no frames in between.
    if (InRun(State(last_))) saved_ = RecordOf(last_, true);
    else if (saved_.kept) saved_.score = Int(last_, "score");
  }

  // --- the checks ---
  void FirstLook() {
    if (!last_.contains("slots") || !last_["slots"].is_array()) return Fail("the dump has no slots");
    // The board size is taken from the game once and must hold for the whole session.
    slotCount_ = last_["slots"].size();
    startBalance_ = Balance(last_);
    level_ = Int(last_, "level");
    owned_ = Owned();
    for (int i : owned_) ownedAtStart_.insert(i);
    prevBalance_ = startBalance_;
    // "NewGame" stored as false means that an earlier session left a run in progress. It counts as
    // open, so it needs no level_start of its own; a store without the key has no run.
    runOpen_ = !Store().LoadBool(SaveKeys::NewGame, true);
    saved_ = RecordOf(last_, runOpen_);
    // Compares the first dump with the model just built from it, so every field used there must be
    // set by now. The balance cannot have changed yet, since prevBalance_ comes from the same
    // dump.
    Observe();
  }

  // After a relaunch: the game must find what the store was left holding.
  void Relaunched(const RunRecord& expected, const std::string& how) {
    const json& d = last_;
    const std::string after = "after " + how + ", the relaunch ";
    // The expected values were fixed before the old process was replaced, so this compares what
    // was saved with what the new process loaded.
    Check(d["slots"] == expected.slots,
          after + "finds the board " + d["slots"].dump() + " instead of " + expected.slots.dump());
    Check(Int(d, "cylinder") == expected.cylinder, after + "finds the cylinder at " +
                                                       std::to_string(Int(d, "cylinder")) + " instead of " +
                                                       std::to_string(expected.cylinder));
    Check(Int(d, "score") == expected.score, after + "finds the score " + std::to_string(Int(d, "score")) +
                                                 " instead of " + std::to_string(expected.score));
    Check(Int(d, "level") == level_,
          after + "finds level " + std::to_string(Int(d, "level")) + " instead of " + std::to_string(level_));
    // The sum covers the whole session and not just the last launch: a start of 450, payouts of 30
    // and packs for 160 must leave 320, however many relaunches lie between.
    const double ledger = Ledger();
    Check(std::fabs(Balance(d) - ledger) <= kMoneyTolerance,
          after + "finds the balance " + Num(Balance(d)) + " instead of " + Num(ledger) + " (start " +
              Num(startBalance_) + " + payouts " + Num(payouts_) + " - prices " + Num(prices_) + ")");
    // Compared in both directions, since a pack may neither appear without payment nor vanish.
    const std::set<int> owned = Owned();
    for (int i : owned)
      Check(owned_.count(i) > 0, after + "finds pack " + std::to_string(i) + " owned, never paid for");
    for (int i : owned_) Check(owned.count(i) > 0, after + "finds pack " + std::to_string(i) + " no longer owned");
    // The model is rebased on this dump just below, which makes sense only if the dump passed.
    if (!report_.failure.empty()) return;
    runOpen_ = !Store().LoadBool(SaveKeys::NewGame, true);
    saved_ = RecordOf(d, runOpen_);
    // Forgets the dump of the old process. Otherwise a relaunch that goes from "LevelFailed" to
    // "Menu" would look to Observe like a retry.
    prev_ = json();
    Observe();
  }

  double Ledger() const { return startBalance_ + payouts_ - prices_; }
  // Uses the stream's default six significant digits, so large amounts are rounded in the
  // messages; the checks compare the numbers themselves.
  static std::string Num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }

  // Every check of one dump against the model and the previous dump.
  void Observe() {
    const json& d = last_;
    const std::string state = State(d);
    CheckBoard(d);
    CheckRuns(d, state);
    const bool reloadedHome = homeSaving_ && state == "Menu";
    if (reloadedHome) {
      // The run saved as the scene unloaded, read back; the menu then shows and keeps it.
      homeSaving_ = false;
      saved_.kept = !Store().LoadBool(SaveKeys::NewGame, true);
      saved_.slots = json(Store().LoadIntArray(SaveKeys::Slice, std::vector<int>(slotCount_, -1)));
      saved_.cylinder = Store().LoadInt(SaveKeys::CylinderValue, 1);
      saved_.score = Store().LoadInt(SaveKeys::Score, 0);
      Check(saved_.kept, "Home in a run left no run saved");
    }
    CheckMoney(d, reloadedHome ? "Reloaded" : state);
    if (prev_.is_object() && State(prev_) == "LevelFailed" && state == "Menu")
      Check(d["slots"] == EmptySlots() && Int(d, "cylinder") == 1 && Int(d, "score") == 0,
            "the failed run comes back after retry: board " + d["slots"].dump() + ", cylinder " +
                std::to_string(Int(d, "cylinder")) + ", score " + std::to_string(Int(d, "score")));
    CheckLabels(d);
    prev_ = d;
  }

  void CheckBoard(const json& d) {
    const json& slots = d["slots"];
    if (!Check(slots.is_array() && slots.size() == slotCount_,
               "the board has " + std::to_string(slots.size()) + " slots, not " + std::to_string(slotCount_)))
      return;
    for (size_t i = 0; i < slots.size(); ++i) {
      // Something that is not a whole number becomes 0, which the next check refuses: a slot holds
      // -1 when empty or a value from 1 up.
      const int v = slots[i].is_number_integer() ? slots[i].get<int>() : 0;
      if (!Check(v == -1 || (v >= 1 && v <= kHighestValue),
                 "slot " + std::to_string(i) + " holds the value " + slots[i].dump()))
        return;
    }
    Check(Int(d, "cylinder", 0) >= 1, "the cylinder holds " + d["cylinder"].dump());
    // Null means that no slice is waiting, which is allowed.
    Check(d["slice"].is_null() || (Int(d, "slice", 0) >= 1 && Int(d, "slice", 0) <= kHighestValue),
          "the waiting slice holds " + d["slice"].dump());
  }

  void CheckRuns(const json& d, const std::string& state) {
    // Several events can lie between two dumps, such as the end of one run and the start of the
    // next. They are applied in file order, so starts and finishes must alternate.
    for (const json& e : NewEvents()) {
      const std::string name = e.value("event", "");
      if (name.rfind("level_", 0) == 0 || name == "skin_unlock") history_.push_back("#   event " + name + "\n");
      if (name == "level_start") {
        const int count = Param(e, "level_count");
        Check(!runOpen_, "a second level_start (level " + std::to_string(count) + ") while the run of level " +
                             std::to_string(level_) + " is still in play");
        // Levels go up by one with each run started: after level 7 the next level_start has to
        // report 8.
        Check(count == level_ + 1,
              "level_start reports level " + std::to_string(count) + " after level " + std::to_string(level_));
        level_ = count;
        runOpen_ = true;
        ++report_.runs;
      } else if (name == "level_finish") {
        Check(runOpen_, "a level_finish (score " + std::to_string(Param(e, "score ")) +
                            ") with no run in play: a run ended twice");
        runOpen_ = false;
        saved_.kept = false;  // a failed run is never resumed
      }
    }
    // Checked after the events have been applied, so that a run begun since the last dump is
    // already counted.
    Check(Int(d, "level") == level_, "the level is " + std::to_string(Int(d, "level")) +
                                         ", but the runs started make it " + std::to_string(level_));
    if (InRun(state)) Check(runOpen_, "a run is in play (" + state + ") that no level_start began and no save resumed");
  }

  void CheckMoney(const json& d, const std::string& state) {
    const float balance = Balance(d);
    Check(balance >= 0, "the balance is negative: " + Num(balance));
    const std::set<int> owned = Owned();
    double cost = 0;
    int bought = 0;
    for (int i : owned)
      if (!owned_.count(i)) {
        cost += packs_[static_cast<size_t>(i)].price;
        bought += packs_[static_cast<size_t>(i)].price > 0;
      }
    for (int i : owned_) Check(owned.count(i) > 0, "pack " + std::to_string(i) + " is no longer owned");
    const double delta = static_cast<double>(balance) - prevBalance_;
    // A popup that opened in the frame the home button's reload ended paid out unseen: the
    // store must hold what it paid, or a kill now would lose it.
    if (state == "Reloaded") {
      const float stored = Store().LoadFloat(Orvane::OrvaneSaveKeys::CurrencyAmount, -1);
      Check(std::fabs(stored - balance) <= kMoneyTolerance,
            "the balance after Home is " + Num(balance) + ", the store holds " + Num(stored));
    }
    if (state == "NewMatch" || state == "Reloaded") {
      // The popup pays out what the run earned since the last payout: money comes, never goes.
      const double payout = delta + cost;
      Check(payout >= -kMoneyTolerance, "the new-merge popup took " + Num(-payout) + " from the balance");
      if (payout > kMoneyTolerance) {
        payouts_ += payout;
        ++report_.payouts;
      }
    } else {
      Check(std::fabs(delta + cost) <= kMoneyTolerance,
            "the balance changed by " + Num(delta) +
                (cost > 0 ? " while the packs bought cost " + Num(cost) : " with nothing bought and no payout"));
    }
    prices_ += cost;
    report_.purchases += bought;
    owned_ = owned;
    prevBalance_ = balance;
    Check(std::fabs(balance - Ledger()) <= kMoneyTolerance,
          "the balance is " + Num(balance) + ", but start + payouts - prices is " + Num(Ledger()));
  }

  void CheckLabels(const json& d) {
    if (!d.contains("labels") || !d["labels"].is_object()) return;
    const std::string level = "Level " + std::to_string(Int(d, "level"));
    // Formatted by the same function the framework offers the game, so the comparison finds a
    // label that lags behind the balance, not a fault in the format.
    const std::string money = Orvane::GameCurrencyManager::GetDisplayString(Balance(d));
    for (auto& item : d["labels"].items()) {
      const std::string key = item.key();
      const json& value = item.value();
      const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
      // The balance and the best score are matched by the end of the key, so one rule covers such
      // labels wherever their path begins.
      auto ends = [&](const std::string& tail) {
        return key.size() >= tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
      };
      auto says = [&](const std::string& want, const std::string& what) {
        Check(text == want, "the label " + key + " reads \"" + text + "\" while " + what + " is \"" + want + "\"");
      };
      if (key == "HUD/Level" || key == "Main Menu/Level") {
        says(level, "the level");
      } else if (key == "HUD/Score") {
        says(std::to_string(Int(d, "score")), "the score");
      } else if (ends("Best Score")) {
        says(std::to_string(Store().LoadInt(SaveKeys::BestScore, 0)), "the stored best");
      } else if (ends("Currency/Amount")) {
        says(money, "the balance's display string");
      } else if (key.rfind("Pack ", 0) == 0 && ends("/Price/Amount")) {
        // In "Pack 3/Price/Amount" the number starts after five characters, and atoi stops at the
        // slash, giving 3. Packs already owned are left out of the price check.
        const int i = std::atoi(key.c_str() + 5);
        if (i >= 0 && i < static_cast<int>(packs_.size()) && !owned_.count(i))
          says(std::to_string(packs_[static_cast<size_t>(i)].price), "the price of pack " + std::to_string(i));
      }
    }
  }

  // --- one step ---
  Action Choose(const std::string& state, bool canPress) {
    struct W {
      Action a;
      int w;
    };
    // The weights are relative and need not add up to 100. Those of "Game" sum to 192, so a Tap
    // with weight 100 comes up in about 52 of 100 steps.
    std::vector<W> table;
    if (state == "Game")
      table = {{Action::Press, 20},     {Action::DoublePress, 8}, {Action::Tap, 100},
               {Action::DoubleTap, 20}, {Action::Pause, 4},       {Action::Focus, 4},
               {Action::Wait, 28},      {Action::Leave, 4},       {Action::Kill, 4}};
    else if (state == "NewMatch")
      table = {{Action::Press, 25},    {Action::DoublePress, 10}, {Action::Tap, 20},
               {Action::DoubleTap, 5}, {Action::Pause, 4},        {Action::Focus, 4},
               {Action::Wait, 22},     {Action::Leave, 6},        {Action::Kill, 4}};
    else
      table = {{Action::Press, 45}, {Action::DoublePress, 15}, {Action::Tap, 6},   {Action::Pause, 4},
               {Action::Focus, 4},  {Action::Wait, 16},        {Action::Leave, 5}, {Action::Kill, 5}};
    // A session's mood: a steady player keeps the game in front and plays on, a restless one
    // leaves and comes back all the time.
    for (auto& t : table) {
      const bool away = t.a == Action::Pause || t.a == Action::Focus;
      const bool gone = t.a == Action::Leave || t.a == Action::Kill;
      // A Steady player drops Pause and Focus and halves the rest in whole numbers, so a weight of
      // 5 becomes 2. The total is summed afterwards for this reason.
      if (mood_ == Mood::Steady && (away || gone)) t.w = away ? 0 : t.w / 2;
      if (mood_ == Mood::Restless && (away || gone)) t.w *= 2;
    }
    int total = 0;
    for (auto& t : table) total += t.w;
    // Walks the table, taking off the weights passed. In "Game" with the usual weights, r = 25
    // skips Press (20), leaves 5, and 5 < 8 picks DoublePress.
    long long r = Below(total);
    Action a = Action::Wait;
    for (auto& t : table) {
      if (r < t.w) {
        a = t.a;
        break;
      }
      r -= t.w;
    }
    // With no button on screen a press turns into a wait; PickButton relies on this, since it
    // needs at least one.
    if ((a == Action::Press || a == Action::DoublePress) && !canPress) a = Action::Wait;
    return a;
  }

  // buttons must not be empty, or there would be nothing to return. With Play and two buttons of
  // weight 1 on screen the total is 8, so Play is picked 6 times in 8.
  std::string PickButton(const json& buttons) {
    // The buttons that move the game on come up more often than the rest.
    std::vector<std::pair<std::string, int>> options;
    int total = 0;
    for (auto& b : buttons) {
      const std::string name = b.get<std::string>();
      const int w = (name == "Play" || name == "Next" || name == "Retry" || name == "Back" || name == "Close") ? 6 : 1;
      options.push_back({name, w});
      total += w;
    }
    long long r = Below(total);
    for (auto& [name, w] : options) {
      if (r < w) return name;
      r -= w;
    }
    return options.back().first;
  }

  static bool Pressable(const json& d, const std::string& name) {
    for (auto& b : d.value("buttons", json::array()))
      if (b == name) return true;
    return false;
  }

  std::string Press(const std::string& name) {
    // The play screen's home button saves the run as the scene unloads, at the end of the frame
    // after the press: what that frame still does (a merge, a landing, a payout) is saved too,
    // and no dump shows it. The failed screen's saves at once.
    if (name == "Home" && InRun(State(last_))) homeSaving_ = true;
    else if (name == "Home") SavedNow();
    ++report_.presses;
    return "press " + name + "\n";
  }

  void Step() {
    const std::string state = State(last_);
    const json buttons = last_.value("buttons", json::array());
    const bool merged = prev2Score_ >= 0 && Int(last_, "score") > prev2Score_;
    prev2Score_ = Int(last_, "score");
    Action a = Choose(state, !buttons.empty());
    if (merged && InRun(state) && Chance(40)) a = Action::Tap;  // right after a merge
    std::string commands;
    switch (a) {
      case Action::Press: commands = Press(PickButton(buttons)); break;
      case Action::DoublePress: {
        const std::string name = PickButton(buttons);
        std::string first = Press(name) + (Chance(50) ? "frames 1\n" : "") + "dump\n";
        if (!Ask(first)) return;
        Observe();
        if (!report_.failure.empty()) return;
        if (Pressable(last_, name)) commands = Press(name);
        break;
      }
      case Action::Tap:
        ++report_.taps;
        commands = "tap\n";
        break;
      case Action::DoubleTap:
        report_.taps += 2;
        commands = "tap\nframes " + std::to_string(Below(7)) + "\ntap\n";
        break;
      case Action::Pause: {
        SavedNow();
        // Paused, the game gets no time and no input: frames, a tap and a press (of a button that
        // could be pressed before) change nothing it shows until it resumes.
        if (!Ask("pause\ndump\n")) return;
        const json paused = last_;
        Check(paused.value("paused", false), "a dump after pause does not say the game is paused");
        const std::string press = buttons.empty() ? "" : "press " + PickButton(buttons) + "\n";
        if (!Ask("frames " + std::to_string(Below(40)) + "\ntap\n" + press + "dump\n")) return;
        for (const char* key : {"state", "screen", "slots", "slice", "score", "currency", "level", "labels", "stats"})
          Check(last_[key] == paused[key], std::string("while paused, the game's ") + key + " went from " +
                                               paused[key].dump() + " to " + last_[key].dump());
        if (!report_.failure.empty()) return;
        commands = "resume\n";
        break;
      }
      case Action::Focus:
        SavedNow();
        commands = "focus-lost\nframes " + std::to_string(Below(31)) + "\nfocus-gained\n";
        break;
      case Action::Wait: break;
      case Action::Leave: {
        // The run as it was left: the board in play; a failed run is over; elsewhere (the menu)
        // the run that was saved, if any.
        const std::string s = State(last_);
        SavedNow();  // leaving is a go-offline notice too
        RunRecord expected = InRun(s) ? RecordOf(last_, true) : s == "LevelFailed" ? RecordOf(last_, false) : Saved();
        if (!child_.Send("quit\n")) return Fail("the game ended unasked");
        history_.push_back("quit\n");
        leftDump_ = last_;
        const int code = child_.Finish();
        if (!Check(code == 0, "the game exited with code " + std::to_string(code) + " on a clean leave")) return;
        saved_ = expected;
        if (!Launch()) return;
        Relaunched(expected, "a clean leave in " + state);
        break;
      }
      case Action::Kill: {
        child_.Kill();
        history_.push_back("# kill\n");
        leftDump_ = last_;
        ++report_.kills;
        const RunRecord expected = Saved();
        if (!Launch()) return;
        Relaunched(expected, "a kill in " + state);
        break;
      }
    }
    if (!report_.failure.empty()) return;
    commands += "frames " + std::to_string(FramesAfter()) + "\ndump\n";
    if (!Ask(commands)) return;
    Observe();
  }

  const ChaosOptions& opt_;
  ChaosReport& report_;
  std::string dataDir_, binary_, logPath_, analyticsPath_;
  std::mt19937_64 rng_;
  std::vector<Colors> packs_;
  Child child_;
  long long step_ = 0;
  long long launches_ = 0;
  Mood mood_ = Mood::Usual;
  std::deque<std::string> history_;
  json last_, prev_, leftDump_;
  size_t slotCount_ = 0;
  long long eventsOffset_ = 0;
  int prev2Score_ = -1;
  // the model
  double startBalance_ = 0, payouts_ = 0, prices_ = 0, prevBalance_ = 0;
  std::set<int> owned_, ownedAtStart_;
  int level_ = 0;
  bool runOpen_ = false;
  bool homeSaving_ = false;  // Home pressed in a run; its reload not yet seen
  // The run a relaunch after a kill should find. Without the kept flag its other fields do not
  // count, and Saved() gives a fresh board instead.
  RunRecord saved_;
};

}  // namespace

ChaosReport RunChaos(const ChaosOptions& options) {
  const auto wallStart = std::chrono::steady_clock::now();
  ChaosReport report;
  report.seed = options.seed;
  std::signal(SIGPIPE, SIG_IGN);  // a game that died shows as a failed write, not our death

  bool ownFolder = options.dataDir.empty();
  std::string dir = options.dataDir;
  auto cannot = [&](const std::string& what) {
    report.failure = "seed " + std::to_string(options.seed) + ", step 0: " + what;
    return report;
  };
  std::error_code ec;
  if (ownFolder) {
    std::string why;
    dir = MakeTempFolder("ringmerge-chaos", why);
    if (dir.empty()) return cannot("cannot make a data folder: " + why);
  }
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec))
    return cannot("cannot use the data folder " + dir + ": " + (ec ? ec.message() : "not a folder"));
  report.dataDir = dir;
  // The games it launches take the folder's lock; a folder another game uses is no place to
  // play, and not an invariant that broke.
  eng::KvStore::SetDataDir(dir);
  std::string lockWhy;
  const eng::LockState lock = eng::KvStore::LockDataDir(&lockWhy);
  eng::KvStore::UnlockDataDir();
  if (!eng::LockAllowsPlay(lock)) {
    report.failure = "seed " + std::to_string(options.seed) + ", step 0: " +
                     (lock == eng::LockState::Busy ? std::string(kAlreadyRunning) + ": " + dir : lockWhy);
    report.folderInUse = true;
    report.dataDir.clear();
    return report;
  }
  const std::string binary = options.binary.empty() ? SelfPath() : options.binary;

  std::mt19937_64 setup(options.seed ^ 0x9e3779b97f4a7c15ULL);
  if (!std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::path(dir) / "save.db", ec))) {
    // A fresh folder starts with some money, so that the shop is in play from the first steps.
    static constexpr int kStarts[] = {0, 160, 450, 700, 1500};
    const int start = kStarts[setup() % std::size(kStarts)];
    // Started without a shell: a folder or program name holding a quote or a space stays one
    // argument.
    Child setter;
    std::string why;
    bool given = start == 0;
    if (!given && setter.Start({binary, "--store-set", "OV_CA", "float", std::to_string(start), "--data-dir", dir},
                               "/dev/null", why)) {
      bool timedOut = false;
      while (setter.ReadLine(&timedOut)) {}
      given = !timedOut && setter.Finish() == 0;  // one that hangs is killed as setter goes
    }
    if (!given) {
      report.failure =
          "seed " + std::to_string(options.seed) + ", step 0: cannot give the new data folder its starting balance";
      return report;
    }
  }

  eng::KvStore::SetDataDir(dir);
  if (!options.resourcesDir.empty()) eng::Resources::SetRoot(options.resourcesDir);
  Orvane::GameCurrencyManager::Initialize();  // the display strings of the balance labels
  Chaos chaos(options, report, dir, binary);
  chaos.Run();
  eng::KvStore::CloseDefault();
  report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!report.failure.empty()) {
    report.details = chaos.details;
  } else if (ownFolder) {
    std::filesystem::remove_all(dir, ec);
    report.dataDir.clear();
  }
  return report;
}

}  // namespace ringmerge::app
