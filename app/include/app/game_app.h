// One running game: the engine, the bootstrap, the game scene and the frame loop, shared by
// the headless runner, the script driver, autoplay and the desktop window.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"
#include "engine/engine.h"

namespace ringmerge::app {

class SessionRecorder;

class GameApp {
 public:
  explicit GameApp(AppOptions options);
  ~GameApp();

  // Sets up the data folder (taking its instance lock), resources, random seed, templates, runs
  // the bootstrap and loads the game scene. Returns false (with a message on stderr) when the
  // game cannot start; bootFailure() is then the exit code to leave with.
  bool Boot();
  int bootFailure() const { return bootFailure_; }
  const Session::Refusal& bootRefusal() const { return bootRefusal_; }  // the window's card of it
  // The --console-action / --console-set list, in order. Every name is checked first: with one
  // that the launch did not register nothing runs, the error goes to stderr and false comes back.
  bool ApplyConsoleCommands();
  void Frame(float dt);                       // one frame
  void SetScreenSize(int width, int height);  // pixels: the canvas, the input and the device follow
  // Leaving from outside (end of a headless run, window closed, a signal): the application is
  // paused first, as a phone pauses an app before it is killed, so every saver runs.
  void LeaveFromOutside();
  bool QuitRequested() const;  // the program asked to quit (leave at once, no pause)

  // Records the session from Boot on (set before Boot; the recorder outlives the app's frames).
  void SetRecorder(SessionRecorder* recorder) { recorder_ = recorder; }

  eng::Engine& engine() { return *engine_; }
  const AppOptions& options() const { return options_; }

 private:
  AppOptions options_;
  std::unique_ptr<eng::Engine> engine_;
  bool left_ = false;
  int bootFailure_ = 1;
  Session::Refusal bootRefusal_;
  SessionRecorder* recorder_ = nullptr;
};

}  // namespace ringmerge::app
