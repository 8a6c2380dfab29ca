/*
 * Puts one interface over the ways a game can run: played, scripted, benchmarked or replayed.
 * GameSession picks its kind from the request, Load reads the input files, and Boot builds the
 * GameApp that most later calls are passed on to. Load has to succeed before Boot, and Boot before
 * the engine, frames or overlays are used. FrameworkOverlays gives the caller the simulated ad and
 * the debug console without exposing the framework's own types.
 */
#include "app/session.h"

#include <iostream>
#include <random>

#include "app/game_app.h"
#include "app/game_view.h"
#include "app/replay_session.h"
#include "app/script.h"
#include "engine/lifetime.h"
#include "engine/ui.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/AudioSystem/AudioManager.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/DebugSystem/DebugConsoleOverlay.h"
#include "framework/Systems/DebugSystem/FrameRateCounter.h"
#include "framework/Systems/FadeGameSystem/FadeGameManager.h"

namespace ringmerge::app {

namespace {

// Keeps a reference to the engine and no state of its own, so it must not outlive that engine.
class FrameworkOverlays : public Overlays {
 public:
  explicit FrameworkOverlays(eng::Engine& engine) : engine_(engine) {}

  // With no simulated ad service, or no ad showing, the card goes back as default-constructed.
  AdCard Ad() override {
    AdCard card;
    auto* ads = Orvane::Platform::SimulatedAds();
    if (!ads || !ads->IsAdOnScreen()) return card;
    card.shown = true;
    card.rewarded = ads->AdOnScreenFormat() == Orvane::Platform::AdFormat::Rewarded;
    card.duration = ads->Settings().adDuration;
    return card;
  }
  void CloseAd() override {
    if (auto* ads = Orvane::Platform::SimulatedAds()) ads->CloseAdOnScreen();
  }
  bool ConsoleOpen() override {
    auto* c = Console();
    return c && c->IsOpen();
  }
  void SetConsoleOpen(bool open) override {
    if (auto* c = Console()) c->SetOpen(open);
  }
  std::vector<std::string> ConsoleActions() override { return Orvane::DebugConsole::ActionLabels(); }
  std::vector<std::string> ConsoleVariables() override { return Orvane::DebugConsole::VariableNames(); }
  int ConsoleVariable(const std::string& name) override { return Orvane::DebugConsole::GetVariable(name); }
  void SetConsoleVariable(const std::string& name, int value) override {
    Orvane::DebugConsole::SetVariable(name, value);
  }
  void AddConsoleVariable(const std::string& name, int defaultValue) override {
    Orvane::DebugConsole::AddVariable(name, defaultValue);
  }
  void RunConsoleAction(const std::string& label) override { Orvane::DebugConsole::RunAction(label); }

 private:
  // Searched afresh at each call and null when the engine has no such object, which is why both
  // users test it.
  Orvane::DebugConsoleOverlay* Console() { return engine_.FindObjectOfType<Orvane::DebugConsoleOverlay>(); }
  eng::Engine& engine_;
};

// The first match wins: a replay beats a benchmark and a benchmark beats a script, so a request
// with both a replay and a script is a Replay. Play is what remains when none is asked for.
Session::Kind KindOf(const WindowRequest& r) {
  return !r.replay.empty()   ? Session::Kind::Replay
         : r.benchFrames > 0 ? Session::Kind::Bench
         : !r.script.empty() ? Session::Kind::Script
                             : Session::Kind::Play;
}

class GameSession : public Session {
 public:
  explicit GameSession(const WindowRequest& request) : Session(request, KindOf(request)) {}

  bool Load(std::ostream& err) override {
    // The script is read whatever the kind, so one that cannot be parsed also stops a replay or a
    // benchmark that names it.
    if (!request().script.empty() && !LoadScript(request().script, script_, err)) return false;
    if (kind() != Kind::Replay) return true;
    if (!LoadReplay(request().replay, replay_, err)) return false;
    player_ = std::make_unique<ReplayPlayer>();
    ReplayPlayOptions play;
    play.resourcesDir = request().app.resourcesDir;  // the player's own data folder is left alone
    return player_->Prepare(replay_, play, err);
  }

  bool Boot(int width, int height) override {
    if (kind() == Kind::Replay) {
      // A replay takes its options from the player, not from the request, so the width and height
      // passed in have no effect on it.
      app_ = std::make_unique<GameApp>(player_->appOptions());
      player_->Attach(*app_);
      return Started(app_->Boot());
    }
    AppOptions o = request().app;
    // Only a played game without a given seed draws a random one; a script or benchmark keeps the
    // seed in its options, so that it can be repeated.
    if (kind() == Kind::Play && !o.seedGiven) o.seed = std::random_device{}();
    o.screenWidth = width;
    o.screenHeight = height;
    o.haptics = false;  // a desktop computer does not vibrate
    app_ = std::make_unique<GameApp>(o);
    // Play has a recorder whether or not a file was named, so a recording can be asked for later;
    // scripts and benchmarks have one only when the request names a file. It is set before Boot so
    // that it is in place from the start.
    if (kind() == Kind::Play || !request().record.empty()) {
      recorder_ = std::make_unique<SessionRecorder>();
      app_->SetRecorder(recorder_.get());
    }
    if (!Started(app_->Boot())) return false;
    if (kind() == Kind::Play)
      if (auto* ads = Orvane::Platform::SimulatedAds()) ads->SetCloseByPlayer(true);
    return true;
  }
  // Usable even when Boot was never called: without an app the failure code is 1.
  int bootFailure() const override { return app_ ? app_->bootFailure() : 1; }
  Refusal bootRefusal() const override { return app_ ? app_->bootRefusal() : Refusal{}; }
  eng::Engine& engine() override { return app_->engine(); }

  void Frame(float dt) override { app_->Frame(dt); }
  void SetScreenSize(int width, int height) override { app_->SetScreenSize(width, height); }
  bool ApplyConsoleCommands() override { return app_->ApplyConsoleCommands(); }
  void LeaveFromOutside() override { app_->LeaveFromOutside(); }
  bool QuitRequested() const override { return app_->QuitRequested(); }

  int RunScript(const ScriptStepper& stepper) override {
    // The app:: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    return app::RunScript(*app_, script_, std::cout, std::cerr, request().script, stepper);
  }

  bool Recording() const override { return recorder_ && recorder_->started(); }
  bool WriteRecording(const std::string& path, std::ostream& err) override {
    // False without a recorder, as in a replay. The recording ends at the point reached when this
    // is called.
    return recorder_ && recorder_->Write(path, recorder_->Here(), err);
  }

  // The replay calls use player_ unchecked, and Load creates it only for the Replay kind; ask
  // kind() first.
  bool NextReplayFrame() override { return player_->NextFrame(); }
  float NextReplayDt() const override { return player_->NextDt(); }
  long long replayFrame() const override { return player_->frame(); }
  int FinishReplay(std::ostream& out, std::ostream& err) override { return player_->Finish(out, err); }

  void PressBack() override {
    // Pressable means on screen and reachable: the shop's Back waits off to the side while closed.
    if (eng::Button* back = FindPressable(app_->engine(), "Back")) back->Click();
  }
  eng::Vec2 OffInterfacePoint() override { return app::OffInterfacePoint(app_->engine()); }
  void ToggleMute() override {
    if (Orvane::AudioManager::IsMuted()) Orvane::AudioManager::UnMute();
    else Orvane::AudioManager::Mute();
  }

  bool VSync() override { return Orvane::Platform::Device().VSyncCount() > 0; }
  int TargetFrameRate() override { return Orvane::Platform::Device().TargetFrameRate(); }
  float FramesPerSecond() override {
    // The counter lives under the framework's holder for the whole session: found once.
    if (!fpsCounter_) fpsCounter_ = app_->engine().FindObjectOfType<Orvane::FrameRateCounter>();
    // -1 tells the caller there is no counter, as distinct from a rate of 0; the search is then
    // made again at the next call.
    return fpsCounter_ ? fpsCounter_->FramesPerSecond() : -1;
  }
  bool FadeRunning() override { return !Orvane::FadeGameManager::CanStartFade(); }

  // Valid only after a successful Boot, since Started creates the object.
  Overlays& overlays() override { return *overlays_; }

 private:
  // Both ways through Boot pass here, so the overlays exist for each kind, but only once the
  // engine has booted. The result is handed back unchanged.
  bool Started(bool booted) {
    if (booted) overlays_ = GameOverlays(app_->engine());
    return booted;
  }

  // Gone in the reverse order: the game (its engine) first, then the player, the replay it
  // reads and the recorder it wrote into.
  std::vector<ScriptLine> script_;
  std::unique_ptr<SessionRecorder> recorder_;
  Replay replay_;
  std::unique_ptr<ReplayPlayer> player_;
  std::unique_ptr<GameApp> app_;
  // Declared after app_, so it is destroyed before the engine it refers to.
  std::unique_ptr<Overlays> overlays_;
  eng::Ref<Orvane::FrameRateCounter> fpsCounter_;
};

}  // namespace

std::unique_ptr<Overlays> GameOverlays(eng::Engine& engine) { return std::make_unique<FrameworkOverlays>(engine); }

// Nothing is read or started yet; the caller goes on with Load and then Boot.
std::unique_ptr<Session> OpenSession(const WindowRequest& request) { return std::make_unique<GameSession>(request); }

}  // namespace ringmerge::app
