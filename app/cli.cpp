/*
 * Turns the argument list into one Parsed record, then carries out a single job from it. Parsing
 * finishes before anything runs, so a bad argument anywhere ends with code 2 and no side effects.
 * Run tests the jobs in a fixed order: help, version and launch order first, then the store tools
 * once the data folder is set, then the headless game, and last the window through the caller's
 * callback. A headless game boots one GameApp and hands it to autoplay, to a script, or to a plain
 * frame loop that a signal can end.
 */
#include "app/cli.h"

#include <atomic>
#include <charconv>
#include <csignal>
#include <iostream>
#include <optional>

#include "app/autoplay.h"
#include "app/game_app.h"
#include "app/script.h"
#include "app/launch.h"
#include "app/store_tools.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "framework/OrvaneCore.h"

namespace ringmerge::app {
namespace {

constexpr const char* kUsage =
    "Usage: ringmerge [options]\n"
    "\n"
    "Starts the game in a window. Options:\n"
    "  --headless             run without a window on the fixed-step clock\n"
    "  --frames N             run N frames, then leave (as the player would)\n"
    "  --fixed-dt S           duration of one frame on the fixed-step clock (default 0.016667)\n"
    "  --seed N               seed of the random numbers (default 1 headless, random in the window)\n"
    "  --data-dir DIR         folder of the save store and the analytics file\n"
    "  --resources DIR        folder of the settings assets\n"
    "  --screen WxH           screen size in pixels (default 1080x1920)\n"
    "  --analytics-debug      log every analytics event\n"
    "  --console-action LABEL run a debug-console action after launch (repeatable)\n"
    "  --console-set NAME=V   set a debug-console variable after launch (repeatable)\n"
    "  --script FILE          play a scripted session (headless, or in the window with --screenshot)\n"
    "  --screenshot OUT.png   window: save the last frame of the session as PNG\n"
    "  --bench-frames N       window: time N frames (after --script, if given) and print JSON\n"
    "  --autoplay             headless: an automatic player plays --games N runs\n"
    "  --games N              number of runs for --autoplay (default 1)\n"
    "\n"
    "Tools (they do not start the game):\n"
    "  --print-launch-order   print the order of the launch initializers\n"
    "  --dump-store           print the save store as JSON\n"
    "  --store-set KEY TYPE VALUE   write one value (TYPE: bool, int, float, double, int[])\n"
    "  --help, --version\n";

// The handler only stores this flag, since few calls are allowed inside a signal handler. The
// frame loop in RunHeadless reads it between frames, and the leaving work then runs in ordinary
// code.
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

// Succeeds only when the whole string is one number that fits, and leaves out untouched otherwise.
// Callers check the range themselves.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  if (s.empty()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    try {
      size_t pos = 0;
      double v = std::stod(s, &pos);
      // stod stops at the first character it cannot use: for "1.5s" pos is 3 but the size is 4, so
      // the text is refused.
      if (pos != s.size()) return false;
      out = static_cast<T>(v);
      return true;
    } catch (...) {
      // stod throws both when there is no number and when the value is out of range; both become a
      // plain false.
      return false;
    }
  } else {
    // from_chars reports overflow through ec and takes no leading space or plus sign. For an
    // unsigned T it also refuses a minus, which is how a negative seed would be turned down.
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
  }
}

int UsageError(const std::string& message) {
  std::cerr << "ringmerge: " << message << "\n\n" << kUsage;
  return 2;
}

// Options for the game itself go straight into app; the rest choose the job or belong to the
// headless run and the window.
struct Parsed {
  AppOptions app;
  bool headless = false, printOrder = false, dump = false, help = false, version = false;
  bool autoplay = false;
  int games = 1;
  long long benchFrames = 0;
  std::string script, screenshot;
  std::optional<std::array<std::string, 3>> storeSet;
};

// Returns an exit code on a parse error, nullopt when the arguments are fine.
std::optional<int> Parse(const std::vector<std::string>& args, Parsed& p) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as it stands, even one starting with a dash, so "--frames -5"
    // reaches the range check. It advances i, so the loop does not read the value again as an
    // option.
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
    else if (a == "--frames") {
      if (!value(v) || !ParseNumber(v, p.app.frames) || p.app.frames < 0) return UsageError("--frames needs a whole number of frames, 0 or more");
    } else if (a == "--fixed-dt") {
      // Written as !(x > 0) because stod accepts "nan", and a NaN would slip past x <= 0.
      if (!value(v) || !ParseNumber(v, p.app.fixedDt) || !(p.app.fixedDt > 0) || p.app.fixedDt > 1) return UsageError("--fixed-dt needs seconds, more than 0 and at most 1");
    } else if (a == "--seed") {
      if (!value(v) || !ParseNumber(v, p.app.seed)) return UsageError("--seed needs a whole number, 0 or more");
      // Tells an explicit seed from the default, even when both have the same value.
      p.app.seedGiven = true;
    } else if (a == "--data-dir") {
      if (!value(p.app.dataDir) || p.app.dataDir.empty()) return UsageError("--data-dir needs a folder");
    } else if (a == "--resources") {
      if (!value(p.app.resourcesDir) || p.app.resourcesDir.empty()) return UsageError("--resources needs a folder");
    } else if (a == "--screen") {
      auto x = v.npos;
      // For "1080x1920" the x is at 4, giving "1080" and "1920". A second x stays in the height
      // text and makes its parse fail.
      if (!value(v) || (x = v.find('x')) == v.npos || !ParseNumber(v.substr(0, x), p.app.screenWidth) ||
          !ParseNumber(v.substr(x + 1), p.app.screenHeight) || p.app.screenWidth < 100 || p.app.screenHeight < 100 ||
          p.app.screenWidth > 16384 || p.app.screenHeight > 16384)
        return UsageError("--screen needs WIDTHxHEIGHT in pixels, for example 1080x1920");
    } else if (a == "--console-action") {
      if (!value(v)) return UsageError("--console-action needs a label");
      // The index is the size before the push, so it names the element added next. Action A, set
      // N=2, action B give (true,0), (false,0), (true,1), which keeps the command-line order
      // across the two lists.
      p.app.consoleOrder.push_back({true, p.app.consoleActions.size()});
      p.app.consoleActions.push_back(v);
    } else if (a == "--console-set") {
      int n = 0;
      auto eq = v.npos;
      // The last '=' splits the text, so a name may itself contain one: "A=B=3" sets "A=B" to 3.
      // An empty name is refused.
      if (!value(v) || (eq = v.rfind('=')) == v.npos || eq == 0 || !ParseNumber(v.substr(eq + 1), n))
        return UsageError("--console-set needs NAME=VALUE with a whole-number value");
      p.app.consoleOrder.push_back({false, p.app.consoleSets.size()});
      p.app.consoleSets.push_back({v.substr(0, eq), n});
    } else if (a == "--script") {
      if (!value(p.script) || p.script.empty()) return UsageError("--script needs a file");
    } else if (a == "--screenshot") {
      if (!value(p.screenshot) || p.screenshot.empty()) return UsageError("--screenshot needs a file name");
    } else if (a == "--bench-frames") {
      if (!value(v) || !ParseNumber(v, p.benchFrames) || p.benchFrames < 1) return UsageError("--bench-frames needs a whole number, 1 or more");
    } else if (a == "--games") {
      if (!value(v) || !ParseNumber(v, p.games) || p.games < 1) return UsageError("--games needs a whole number, 1 or more");
    } else if (a == "--store-set") {
      // Three more arguments must follow: with i at 0 the list needs at least 4 entries.
      if (i + 3 >= args.size()) return UsageError("--store-set needs KEY TYPE VALUE");
      p.storeSet = std::array<std::string, 3>{args[i + 1], args[i + 2], args[i + 3]};
      i += 3;
    } else {
      return UsageError("unknown option '" + a + "'");
    }
  }
  return std::nullopt;
}

int RunHeadless(const Parsed& p) {
  eng::Log::SetEchoToStderr(true);
  std::vector<ScriptLine> script;
  // The script is read before the boot, so an unreadable one ends with code 2 before a game
  // exists.
  if (!p.script.empty() && !LoadScript(p.script, script, std::cerr)) return 2;
  GameApp app(p.app);
  if (!app.Boot()) return 1;
  // Autoplay comes before the script and the frame loop, so it wins when several are asked for. A
  // failure in the report becomes exit code 1, after the JSON is printed and the game has left.
  if (p.autoplay) {
    AutoplayReport report = RunAutoplay(app, p.games);
    std::cout << report.ToJson().dump() << "\n";
    if (!app.QuitRequested()) app.LeaveFromOutside();
    return report.failure.empty() ? 0 : 1;
  }
  if (!p.script.empty()) {
    app.ApplyConsoleCommands();
    return RunScript(app, script, std::cout, std::cerr, p.script);
  }
  // Installed only for the plain loop, the one place here that polls g_stop.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  app.ApplyConsoleCommands();
  // A negative frame count means no limit. With 3, frames 0, 1 and 2 run; with 0 none do, yet the
  // game is still booted and left properly.
  for (long long f = 0; (p.app.frames < 0 || f < p.app.frames) && !g_stop && !app.QuitRequested(); ++f) app.Frame(p.app.fixedDt);
  if (app.QuitRequested()) return 0;  // the program's own quit leaves at once
  app.LeaveFromOutside();
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, const OpenWindow& openWindow) {
  Parsed p;
  // Parsing covers the whole list first, so "--help" beside an unknown option still gives the
  // usage error.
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
  // Must come before the two store tools, which return without a GameApp and so never reach the
  // call in Boot.
  if (!p.app.dataDir.empty()) eng::KvStore::SetDataDir(p.app.dataDir);
  if (p.dump) return DumpStore(std::cout, std::cerr);
  if (p.storeSet) return StoreSet((*p.storeSet)[0], (*p.storeSet)[1], (*p.storeSet)[2], std::cerr);
  if (p.headless) return RunHeadless(p);
  if (p.autoplay) return UsageError("--autoplay runs without a window: add --headless");
  // An empty std::function throws when called, so a program without a window is turned away here.
  if (!openWindow) {
    std::cerr << "ringmerge: this build has no desktop window; run it with --headless\n";
    return 1;
  }
  WindowRequest window;
  window.app = p.app;
  window.script = p.script;
  window.screenshot = p.screenshot;
  window.benchFrames = p.benchFrames;
  return openWindow(window);
}

}  // namespace ringmerge::app
