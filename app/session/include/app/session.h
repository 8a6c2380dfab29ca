// The window's view of the game: what the desktop front-end asks of app/ and nothing more. The
// window opens a Session for its request, boots it, steps it frame by frame and draws its engine;
// the game, the framework and the recorder stay behind this header.
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace ringmerge::app {

struct AppOptions {
  std::string dataDir;       // empty: the default data folder
  std::string resourcesDir;  // empty: the built-in resource folder
  unsigned long long seed = 1;
  bool seedGiven = false;
  float fixedDt = 1.f / 60.f;  // frame duration of the fixed-step clock
  long long frames = -1;       // headless: frames to run, -1 until stopped
  bool analyticsDebug = false;
  bool haptics = true;  // the device can vibrate (a phone, as simulated; the desktop window cannot)
  int screenWidth = 1080, screenHeight = 1920;
  std::vector<std::string> consoleActions;               // labels, in the order given
  std::vector<std::pair<std::string, int>> consoleSets;  // name=value, in the order given
  std::vector<std::pair<bool, size_t>> consoleOrder;     // (isAction, index) as given
};

// Boot's refusal when another process runs a game on the same data folder, and its exit code.
inline constexpr const char* kAlreadyRunning = "ringmerge is already running with this data folder";
inline constexpr int kExitAlreadyRunning = 3;

// What the window is asked to do.
struct WindowRequest {
  AppOptions app;                         // the game's options (data folder, seed, frames, console, ...)
  std::string script;                     // a scripted session to play in the window ("" to play by hand)
  std::string screenshot;                 // PNG file written from the last frame when the session ends
  long long benchFrames = 0;              // above 0: time that many frames and print the figures as JSON
  std::string record;                     // write the session's replay here ("" : only the state folder's)
  std::string replay;                     // play this replay at real speed instead of a session
  int windowWidth = 0, windowHeight = 0;  // points; 0: a 540 x 960 portrait window
  bool sound = false;                     // a scripted session plays sound, its frames paced to real time
};

// How a scripted session moves on. Headless, a frame is the game's own step; the window also
// reads its events and draws. stopped() ends the session early (the window was closed), as the
// script's end does.
struct ScriptStepper {
  std::function<void(float dt)> frame;  // empty: the game's frame alone
  std::function<bool()> stopped;        // empty: never
  bool leaveAtEnd = true;               // at the end, leave as a quit does
};

// The simulated interstitial as the window shows it.
struct AdCard {
  bool shown = false;     // an ad is on screen
  bool rewarded = false;  // a rewarded ad (otherwise an interstitial)
  float duration = 0;     // seconds it stays before the player may close it
};

// What the window's overlays show and do: the simulated ad card and the debug console.
class Overlays {
 public:
  virtual ~Overlays() = default;
  virtual AdCard Ad() = 0;
  virtual void CloseAd() = 0;  // the player closes the ad on screen (nothing when there is none)
  virtual bool ConsoleOpen() = 0;
  virtual void SetConsoleOpen(bool open) = 0;                // nothing when the game has no console
  virtual std::vector<std::string> ConsoleActions() = 0;     // labels, in the order registered
  virtual std::vector<std::string> ConsoleVariables() = 0;   // names, in the order registered
  virtual int ConsoleVariable(const std::string& name) = 0;  // 0 when unknown
  virtual void SetConsoleVariable(const std::string& name, int value) = 0;
  virtual void AddConsoleVariable(const std::string& name, int defaultValue) = 0;
  virtual void RunConsoleAction(const std::string& label) = 0;
};

// The overlays of the game running on engine (its ad mediation and debug console).
std::unique_ptr<Overlays> GameOverlays(eng::Engine& engine);

// One game in the window: a session played by hand, a script, the benchmark or a replay.
class Session {
 public:
  enum class Kind { Play, Script, Bench, Replay };
  virtual ~Session() = default;

  Kind kind() const { return kind_; }
  const WindowRequest& request() const { return request_; }

  // Reads what the request names (the script; the replay, with its data folder prepared). False
  // with the reason on err: the window leaves with exit code 2.
  virtual bool Load(std::ostream& err) = 0;
  // Starts the game on a width x height canvas (a replay: on its recorded one). Played by hand,
  // the seed is drawn afresh unless given, ads wait for the player's close, and the session is
  // recorded (so is any session with a record file). False when the game cannot start;
  // bootFailure() is then the exit code.
  virtual bool Boot(int width, int height) = 0;
  virtual int bootFailure() const = 0;
  // Why the game did not start, as the window's card shows it: a title and a detail line (an
  // empty title when there is nothing to show).
  struct Refusal {
    std::string title, detail;
  };
  virtual Refusal bootRefusal() const = 0;
  virtual eng::Engine& engine() = 0;  // after Boot

  virtual void Frame(float dt) = 0;  // one frame
  virtual void SetScreenSize(int width, int height) = 0;
  // The --console-action / --console-set list; false (reason on stderr) for an unknown name.
  virtual bool ApplyConsoleCommands() = 0;
  virtual void LeaveFromOutside() = 0;  // the application paused first, so every saver runs
  virtual bool QuitRequested() const = 0;

  // Plays the loaded script with the window's stepper; the exit code (0, or 2 on a line that
  // cannot be carried out).
  virtual int RunScript(const ScriptStepper& stepper) = 0;

  // The recording: whether there is one, and the replay so far written to path (false with the
  // reason on err).
  virtual bool Recording() const = 0;
  virtual bool WriteRecording(const std::string& path, std::ostream& err) = 0;

  // A replay: the records through its next frame (false at its end or when it diverged), the
  // time of that frame, the frames played, and the outcome at the end (kReplayIdentical or
  // kReplayDiffers).
  virtual bool NextReplayFrame() = 0;
  virtual float NextReplayDt() const = 0;
  virtual long long replayFrame() const = 0;
  virtual int FinishReplay(std::ostream& out, std::ostream& err) = 0;

  // The player's keys and pointer.
  virtual void PressBack() = 0;               // the Back button on screen, if one can be pressed
  virtual eng::Vec2 OffInterfacePoint() = 0;  // a screen point over the board, off the interface
  virtual void ToggleMute() = 0;

  // The launch's graphics choices, and the frame rate the game measures (-1 without a counter).
  virtual bool VSync() = 0;
  virtual int TargetFrameRate() = 0;  // 0: none named
  virtual float FramesPerSecond() = 0;
  // True while one of the framework's screen transitions runs: the start-up fade covers the
  // scene until it is done.
  virtual bool FadeRunning() = 0;

  virtual Overlays& overlays() = 0;  // after Boot

 protected:
  Session(const WindowRequest& request, Kind kind) : request_(request), kind_(kind) {}

 private:
  WindowRequest request_;
  Kind kind_;
};

// A session for the request: a replay when it names one, the benchmark with bench frames, a
// script when it names one, otherwise played by hand. Nothing is read or started yet.
std::unique_ptr<Session> OpenSession(const WindowRequest& request);

}  // namespace ringmerge::app
