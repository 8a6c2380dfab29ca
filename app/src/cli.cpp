/*
 * Turns the command line into one action and an exit code: a print-out, a store tool, a headless
 * session or a window. Run parses all arguments into one Parsed, answers the tools that need no
 * game, refuses option pairs that do not fit, then hands over to RunHeadless or to the caller's
 * openWindow. Headless work splits again into chaos, replay playback, and a GameApp session that
 * autoplay, a script or a plain frame loop drives. Data and resource folders are process-wide
 * settings, so Run sets them before the steps that use them. Usage errors end with 2, and results
 * go to standard output while messages go to standard error.
 */
#include "app/cli.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/autoplay.h"
#include "app/chaos.h"
#include "app/game_app.h"
#include "app/launch.h"
#include "app/replay_session.h"
#include "app/report.h"
#include "app/script.h"
#include "app/store_tools.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "framework/OrvaneCore.h"

namespace ringmerge::app {
namespace {

// Printed to standard output for --help and to standard error after a usage error. The defaults
// quoted here are plain text: a changed initial value in Parsed, such as games or steps, has to be
// changed here by hand too.
constexpr const char* kUsage =
    "Usage: ringmerge [options]\n"
    "\n"
    "Starts the game in a window. Options:\n"
    "  --headless             run without a window on the fixed-step clock\n"
    "  --frames N             run N frames, then leave (as the player would)\n"
    "  --fixed-dt S           duration of one frame on the fixed-step clock, 0.0001 to 1 (default\n"
    "                         0.016667)\n"
    "  --seed N               seed of the random numbers (default 1 headless, random in the window)\n"
    "  --data-dir DIR         folder of the save store and the analytics file\n"
    "  --resources DIR        folder of the settings assets\n"
    "  --screen WxH           screen size in pixels (default 1080x1920)\n"
    "  --window WxH           window: its size in points (default 540x960)\n"
    "  --analytics-debug      log every analytics event\n"
    "  --console-action LABEL run a debug-console action after launch (repeatable)\n"
    "  --console-set NAME=V   set a debug-console variable after launch (repeatable)\n"
    "  --script FILE          play a scripted session (headless, or in the window with --screenshot);\n"
    "                         headless, - reads the commands from standard input as they come\n"
    "  --screenshot OUT.png   window: save the last frame of the session as PNG\n"
    "  --sound                window: a scripted session plays sound, frame by frame in real time\n"
    "  --bench-frames N       window: time N frames (after --script, if given) and print JSON\n"
    "  --autoplay             headless: an automatic player plays --games N runs\n"
    "  --games N              number of runs for --autoplay (default 1)\n"
    "  --record FILE          write the session's replay to FILE (headless or in the window)\n"
    "  --checkpoint-every N   frames between two checkpoints of a recorded replay (default 60)\n"
    "  --replay FILE          play a replay and compare it (exit 0 identical, 1 differs, 2 refused,\n"
    "                         3 a game runs on --data-dir); starts from its recorded store in a\n"
    "                         fresh data folder (headless: unless --data-dir is given; a folder\n"
    "                         that holds a store is refused); in the window at real speed: Space\n"
    "                         pauses, Right steps a frame, Escape leaves\n"
    "  --replace-store        with --replay --data-dir: replace the folder's store with the recorded one\n"
    "  --replay-dir DIR       with --autoplay: write the replays of the best run and of a run that\n"
    "                         broke an invariant into DIR\n"
    "  --report FILE          with --autoplay: the balance report, a page with charts (.html), the\n"
    "                         charts alone (.svg) or the figures of every run (.json); repeatable\n"
    "  --chaos                headless: a chaos player plays --steps N steps through relaunched games\n"
    "  --steps N              number of steps for --chaos (default 1000)\n"
    "\n"
    "Tools (they do not start the game):\n"
    "  --print-launch-order   print the order of the launch initializers\n"
    "  --dump-store           print the save store as JSON\n"
    "  --store-set KEY TYPE VALUE   write one value (TYPE: bool, int, float, double, int[]; a key of\n"
    "                         the key table takes only its own type); exit 3 while a game runs\n"
    "  --help, --version\n";

// Set by the signal handler and read by the frame loop in RunSession. The handler does nothing but
// this store, because very little else is allowed inside a signal handler; the loop sees the flag
// between two frames and leaves in the normal way.
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

// Succeeds only if the whole string is a number: "12" passes, while "12x" and the empty string
// fail. After a failure out may already be changed, as from_chars stores 12 for "12x", so callers
// must drop the value; Parse does so by returning an error at once.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  if (s.empty()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    // stod throws both for text that is no number and for a value out of range; either one becomes
    // a plain false here.
    try {
      size_t pos = 0;
      double v = std::stod(s, &pos);
      if (pos != s.size()) return false;
      out = static_cast<T>(v);
      return true;
    } catch (...) {
      return false;
    }
  } else {
    // from_chars takes no leading spaces and no plus sign, and reports a value too large for T as
    // an error instead of wrapping it.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
  }
}

// Returns the exit code so that a caller can report and leave in one statement.
int UsageError(const std::string& message) {
  std::cerr << "ringmerge: " << message << "\n\n" << kUsage;
  return 2;
}

// What the arguments said, before any check of which options go together; Run makes those checks.
// The initial values are the defaults for options that were not given.
struct Parsed {
  AppOptions app;
  bool headless = false, printOrder = false, dump = false, help = false, version = false;
  bool autoplay = false, chaos = false, sound = false, replaceStore = false;
  int games = 1;
  long long steps = 1000;
  long long benchFrames = 0;
  int windowWidth = 0, windowHeight = 0;  // 0: the window's own default
  // For these strings and the three below, empty means the option was not given. That holds
  // because Parse refuses an empty value for each of them.
  std::string script, screenshot;
  std::string record, replay, replayDir;
  std::vector<std::string> reports;
  int checkpointEvery = kDefaultCheckpointEvery;
  // KEY, TYPE and VALUE in that order, still as text; StoreSet receives them unconverted.
  std::optional<std::array<std::string, 3>> storeSet;
};

// Returns an exit code on a parse error, nullopt when the arguments are fine.
std::optional<int> Parse(const std::vector<std::string>& args, Parsed& p) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the option and moves i onto it, so the loop does not read the value
    // as an option of its own. Returns false, with i unmoved, if the option came last.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") p.help = true;
    else if (a == "--version") p.version = true;
    else if (a == "--headless") p.headless = true;
    else if (a == "--print-launch-order") p.printOrder = true;
    else if (a == "--dump-store") p.dump = true;
    else if (a == "--analytics-debug") p.app.analyticsDebug = true;
    else if (a == "--autoplay") p.autoplay = true;
    else if (a == "--chaos") p.chaos = true;
    else if (a == "--sound") p.sound = true;
    else if (a == "--replace-store") p.replaceStore = true;
    else if (a == "--frames") {
      if (!value(v) || !ParseNumber(v, p.app.frames) || p.app.frames < 0)
        return UsageError("--frames needs a whole number of frames, 0 or more");
    } else if (a == "--fixed-dt") {
      // Read into a local first, so that fixedDt only changes once the step has been accepted.
      double dt = 0;
      if (!value(v) || !ParseNumber(v, dt) || !IsFrameStep(dt))
        return UsageError("--fixed-dt needs seconds, from 0.0001 to 1");
      p.app.fixedDt = static_cast<float>(dt);
    } else if (a == "--seed") {
      if (!value(v) || !ParseNumber(v, p.app.seed)) return UsageError("--seed needs a whole number, 0 or more");
      // Recorded apart from the number, because a seed equal to the default could not otherwise be
      // told from no seed at all.
      p.app.seedGiven = true;
    } else if (a == "--data-dir") {
      if (!value(p.app.dataDir) || p.app.dataDir.empty()) return UsageError("--data-dir needs a folder");
    } else if (a == "--resources") {
      if (!value(p.app.resourcesDir) || p.app.resourcesDir.empty()) return UsageError("--resources needs a folder");
    } else if (a == "--screen" || a == "--window") {
      const bool window = a == "--window";
      // The references let both options share one check while each writes to its own pair of
      // fields.
      int& w = window ? p.windowWidth : p.app.screenWidth;
      int& h = window ? p.windowHeight : p.app.screenHeight;
      auto x = v.npos;
      // The order of the tests matters: x must be known to be a real position before substr uses
      // it. "1080x1920" splits at 4 into 1080 and 1920; "1080" has no x and is refused, as is a
      // side outside 100 to 16384.
      if (!value(v) || (x = v.find('x')) == v.npos || !ParseNumber(v.substr(0, x), w) ||
          !ParseNumber(v.substr(x + 1), h) || w < 100 || h < 100 || w > 16384 || h > 16384)
        return UsageError(a + " needs WIDTHxHEIGHT, for example " + (window ? "540x960" : "1080x1920"));
    } else if (a == "--console-action") {
      if (!value(v)) return UsageError("--console-action needs a label");
      // Actions and sets live in two lists, and consoleOrder keeps the order in which they were
      // typed: a flag for the list and an index into it. The index is the size before the push, so
      // both lines must stay in this order. Action A, set X=1, action B gives {true, 0}, {false,
      // 0}, {true, 1}.
      p.app.consoleOrder.push_back({true, p.app.consoleActions.size()});
      p.app.consoleActions.push_back(v);
    } else if (a == "--console-set") {
      int n = 0;
      auto eq = v.npos;
      // Splits at the last equals sign, so a name may contain one itself: "a=b=3" sets "a=b" to 3.
      // A sign at position 0 would leave an empty name and is refused.
      if (!value(v) || (eq = v.rfind('=')) == v.npos || eq == 0 || !ParseNumber(v.substr(eq + 1), n))
        return UsageError("--console-set needs NAME=VALUE with a whole-number value");
      p.app.consoleOrder.push_back({false, p.app.consoleSets.size()});
      p.app.consoleSets.push_back({v.substr(0, eq), n});
    } else if (a == "--script") {
      if (!value(p.script) || p.script.empty()) return UsageError("--script needs a file");
    } else if (a == "--screenshot") {
      if (!value(p.screenshot) || p.screenshot.empty()) return UsageError("--screenshot needs a file name");
    } else if (a == "--bench-frames") {
      if (!value(v) || !ParseNumber(v, p.benchFrames) || p.benchFrames < 1)
        return UsageError("--bench-frames needs a whole number, 1 or more");
    } else if (a == "--steps") {
      if (!value(v) || !ParseNumber(v, p.steps) || p.steps < 1)
        return UsageError("--steps needs a whole number, 1 or more");
    } else if (a == "--games") {
      if (!value(v) || !ParseNumber(v, p.games) || p.games < 1)
        return UsageError("--games needs a whole number, 1 or more");
    } else if (a == "--record") {
      if (!value(p.record) || p.record.empty()) return UsageError("--record needs a file name");
    } else if (a == "--replay") {
      if (!value(p.replay) || p.replay.empty()) return UsageError("--replay needs a file");
    } else if (a == "--replay-dir") {
      if (!value(p.replayDir) || p.replayDir.empty()) return UsageError("--replay-dir needs a folder");
    } else if (a == "--report") {
      // The file ending is checked now, so a wrong one is refused before any run is played.
      if (!value(v) || !ReportKindOf(v)) return UsageError("--report needs a file ending in .html, .svg or .json");
      p.reports.push_back(v);
    } else if (a == "--checkpoint-every") {
      if (!value(v) || !ParseNumber(v, p.checkpointEvery) || p.checkpointEvery < 1 || p.checkpointEvery > 1'000'000)
        return UsageError("--checkpoint-every needs a whole number of frames from 1 to 1000000");
    } else if (a == "--store-set") {
      // No value can start with "--": that is the next option.
      if (i + 3 == args.size() || (i + 3 < args.size() && args[i + 3].rfind("--", 0) == 0))
        return UsageError("--store-set " + args[i + 1] + " " + args[i + 2] + ": the value is missing");
      if (i + 3 > args.size()) return UsageError("--store-set needs KEY TYPE VALUE");
      p.storeSet = std::array<std::string, 3>{args[i + 1], args[i + 2], args[i + 3]};
      // Skips the three values; the loop's own increment then moves to the next option.
      i += 3;
    } else {
      return UsageError("unknown option '" + a + "'");
    }
  }
  return std::nullopt;
}

// The JSON report is printed even when the run failed, with the failure on standard error. A data
// folder in use has its own exit code, so a script can tell it from a failure found by the player.
int RunChaosPlayer(const Parsed& p) {
  ChaosOptions o;
  o.steps = p.steps;
  o.seed = p.app.seed;
  o.dataDir = p.app.dataDir;
  o.resourcesDir = p.app.resourcesDir;
  ChaosReport report = RunChaos(o);
  std::cout << report.ToJson().dump() << "\n";
  if (report.failure.empty()) return 0;
  std::cerr << "ringmerge chaos: " << report.failure << "\n" << report.details;
  return report.folderInUse ? kExitAlreadyRunning : 1;
}

// Plays the runs in an app that has already booted, then writes replays and reports before leaving
// the game. A failed run or a file that could not be written makes the code 1, yet the remaining
// files are still attempted.
int Autoplay(const Parsed& p, GameApp& app, SessionRecorder* recorder) {
  std::optional<SessionRecorder::Mark> best;
  int bestScore = -1;
  AutoplayReport report = RunAutoplay(app, p.games, 50'000'000, [&](const AutoplayReport& so) {
    // Marks the recording's position at each new best score. The comparison is strict, so the
    // first of equal runs wins: scores 300, 500, 500 keep the mark of the second run. Starting
    // from -1 lets a run with score 0 count.
    if (recorder && !p.replayDir.empty() && so.runs.back().score > bestScore) {
      bestScore = so.runs.back().score;
      best = recorder->Here();
    }
  });
  std::cout << report.ToJson().dump() << "\n";
  int code = report.failure.empty() ? 0 : 1;
  if (!p.replayDir.empty() && recorder) {
    namespace fs = std::filesystem;
    // The recording has gone on since the best run, so the replay is written up to the saved mark,
    // not up to the present position.
    if (best && !recorder->Write((fs::path(p.replayDir) / "best-run.replay").string(), *best, std::cerr)) code = 1;
    if (!report.failure.empty() &&
        !recorder->Write((fs::path(p.replayDir) / "invariant-broken.replay").string(), recorder->Here(), std::cerr))
      code = 1;
  }
  for (const std::string& file : p.reports)
    if (!WriteReport(report, file, std::cerr)) code = 1;
  // Leaves the game only if it has not quit by itself.
  if (!app.QuitRequested()) app.LeaveFromOutside();
  return code;
}

int RunSession(const Parsed& p, GameApp& app, SessionRecorder* recorder) {
  std::vector<ScriptLine> script;
  const bool scriptFromStdin = p.script == "-";
  // The script is loaded before Boot, so an unreadable file ends with 2 without starting the game.
  if (!p.script.empty() && !scriptFromStdin && !LoadScript(p.script, script, std::cerr)) return 2;
  if (!app.Boot()) return app.bootFailure();
  if (p.autoplay) return Autoplay(p, app, recorder);
  if (!p.script.empty()) {
    if (!app.ApplyConsoleCommands()) return 2;
    if (scriptFromStdin) return RunScriptStream(app, std::cin, std::cout, std::cerr, "-");
    return RunScript(app, script, std::cout, std::cerr, p.script);
  }
  // The handlers are installed just for the frame loop below; the autoplay and script branches
  // have returned by now.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  if (!app.ApplyConsoleCommands()) return 2;
  // A negative frame count means no limit; --frames cannot give one, since Parse refuses it. With
  // 3 the loop runs f = 0, 1 and 2, and with 0 it runs no frame and goes on to leave.
  for (long long f = 0; (p.app.frames < 0 || f < p.app.frames) && !g_stop && !app.QuitRequested(); ++f)
    app.Frame(p.app.fixedDt);
  if (app.QuitRequested()) return 0;  // the program's own quit leaves at once
  app.LeaveFromOutside();
  return 0;
}

// Chaos comes first and replay second; each returns without building the GameApp below. Otherwise
// one session runs, with a recorder if --record or --replay-dir asks for one.
int RunHeadless(const Parsed& p) {
  if (p.chaos) return RunChaosPlayer(p);
  eng::Log::SetEchoToStderr(true);
  if (!p.replay.empty()) {
    ReplayPlayOptions play;
    play.dataDir = p.app.dataDir;
    play.resourcesDir = p.app.resourcesDir;
    play.replaceStore = p.replaceStore;
    return PlayReplay(p.replay, play, std::cout, std::cerr);
  }
  // Autoplay never plays into the player's own progress: without --data-dir it plays in a fresh
  // folder, removed at the end unless something broke.
  std::optional<ScratchDataFolder> scratch;
  // A copy, because p is const and the scratch folder may have to replace the data folder.
  AppOptions options = p.app;
  if (p.autoplay && options.dataDir.empty()) {
    scratch.emplace();
    if (scratch->path().empty()) {
      std::cerr << "ringmerge: cannot make a data folder for autoplay: " << scratch->why()
                << " (give one with --data-dir)\n";
      return 1;
    }
    options.dataDir = scratch->path();
  }
  // Declared before app, which is given a pointer to it: locals are destroyed in reverse order, so
  // the recorder outlives the app, and scratch outlives both.
  std::optional<SessionRecorder> recorder;
  if (!p.record.empty() || (p.autoplay && !p.replayDir.empty())) recorder.emplace(p.checkpointEvery);
  GameApp app(options);
  if (recorder) app.SetRecorder(&*recorder);
  int code = RunSession(p, app, recorder ? &*recorder : nullptr);
  // A session that ended before recording started writes no file. The write stands before the test
  // of code, so a failed session still gets its replay, while a write error never hides the
  // session's own exit code. The recorder exists here because a non-empty record created it above.
  if (!p.record.empty() && recorder->started() && !recorder->Write(p.record, recorder->Here(), std::cerr) && code == 0)
    code = 1;
  if (scratch && code != 0) {
    scratch->Keep();
    std::cerr << "ringmerge: autoplay's data folder is kept: " << scratch->path() << "\n";
  }
  return code;
}

}  // namespace

// The first matching branch wins, so --help beats --version and both beat the tools. Arguments are
// parsed in full before that, so --help next to an unknown option is still a usage error.
int Run(const std::vector<std::string>& args, const OpenWindow& openWindow) {
  Parsed p;
  // Tests whether a code is present, not whether it is nonzero: any code from Parse ends the
  // program.
  if (auto code = Parse(args, p)) return *code;
  if (p.help) {
    std::cout << kUsage;
    return 0;
  }
  if (p.version) {
    std::cout << "ringmerge " << RINGMERGE_VERSION << "\n";
    return 0;
  }
  if (p.printOrder) {
    for (auto& e : Orvane::OrvaneCore::OrderInitializers(LaunchRegistry())) std::cout << e.shortName << "\n";
    return 0;
  }
  // Must come before DumpStore and StoreSet, which are not handed the folder themselves.
  if (!p.app.dataDir.empty()) eng::KvStore::SetDataDir(p.app.dataDir);
  if (p.dump) return DumpStore(std::cout, std::cerr);
  if (!p.app.resourcesDir.empty()) eng::Resources::SetRoot(p.app.resourcesDir);  // the pack names
  if (p.storeSet) return StoreSet((*p.storeSet)[0], (*p.storeSet)[1], (*p.storeSet)[2], std::cerr);
  // Refused rather than ignored, so that nobody waits for files that would not be written.
  if ((!p.reports.empty() || !p.replayDir.empty()) && !(p.headless && p.autoplay))
    return UsageError("--report and --replay-dir go with --headless --autoplay");
  if (p.replaceStore && (p.replay.empty() || p.app.dataDir.empty() || !p.headless))
    return UsageError("--replace-store goes with --headless --replay FILE --data-dir DIR");
  if (p.headless) return RunHeadless(p);
  if (p.autoplay) return UsageError("--autoplay runs without a window: add --headless");
  if (p.chaos) return UsageError("--chaos runs without a window: add --headless");
  // The caller passes an empty openWindow when it has no window to offer; headless runs have
  // returned before this point and do not need one.
  if (!openWindow) {
    std::cerr << "ringmerge: this build has no desktop window; run it with --headless\n";
    return 1;
  }
  WindowRequest window;
  window.app = p.app;
  window.script = p.script;
  window.screenshot = p.screenshot;
  window.benchFrames = p.benchFrames;
  window.record = p.record;
  window.replay = p.replay;
  window.windowWidth = p.windowWidth;
  window.windowHeight = p.windowHeight;
  window.sound = p.sound;
  return openWindow(window);
}

}  // namespace ringmerge::app
