#include "app/game_app.h"

#include <algorithm>
#include <iostream>

#include "app/launch.h"
#include "app/paths.h"
#include "app/replay_session.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "framework/OrvaneContext.h"
#include "framework/OrvaneCore.h"
#include "framework/Platform/DeviceService.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "game/Scene/GameTemplates.h"

namespace ringmerge::app {

GameApp::GameApp(AppOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() {
  if (!engine_) return;
  engine_.reset();
  // The framework's run ends with the engine's: a later game in this process starts afresh.
  Orvane::OrvaneContext::Teardown();
  // Read after the engine is gone, so that a write which fails while it shuts down is counted too.
  const auto& store = eng::KvStore::Default();
  if (long long failed = store.failedWrites())
    eng::Log::Error("KvStore: " + std::to_string(failed) + " writes to the store failed this run; the last write " +
                    (store.writesFailing() ? "failed too" : "worked"));
  // Given up last: until here another game must not take the folder, because the teardown above
  // may still touch the store.
  eng::KvStore::UnlockDataDir();
}

bool GameApp::Boot() {
  if (!options_.dataDir.empty()) eng::KvStore::SetDataDir(options_.dataDir);
  // Two games on one folder would overwrite each other's progress.
  std::string why;
  switch (eng::KvStore::LockDataDir(&why)) {
    case eng::LockState::Held:
    case eng::LockState::ReadOnly: break;  // the store says that nothing is saved
    case eng::LockState::NoLocks: eng::Log::Warning("KvStore: " + why); break;
    case eng::LockState::Busy:
      std::cerr << "ringmerge: " << kAlreadyRunning << ": " << eng::KvStore::DataDir() << "\n";
      bootFailure_ = kExitAlreadyRunning;
      bootRefusal_ = {kAlreadyRunning, eng::KvStore::DataDir()};
      return false;
    case eng::LockState::Blocked:
      std::cerr << "ringmerge: " << why << "\n";
      bootFailure_ = kExitAlreadyRunning;
      bootRefusal_ = {"ringmerge cannot lock this data folder", eng::KvStore::DataDir()};
      return false;
  }
  const std::string resources = FindResourceDir(options_.resourcesDir);
  if (resources.empty()) {
    std::cerr << "ringmerge: no settings assets beside the binary (" << ExecutableDir() << "/"
              << InstalledResourcesRelative() << "); pass --resources DIR\n";
    return false;
  }
  eng::Resources::SetRoot(resources);
  eng::Random::InitState(options_.seed);
  if (recorder_) recorder_->Begin(*this);
  engine_ = std::make_unique<eng::Engine>();
  Orvane::OrvaneContext::Current();  // this run's framework state, torn down with the engine
  if (!options_.haptics) Orvane::Platform::SetHaptics(std::make_shared<Orvane::Platform::SimulatedHaptics>(false));
  // Every go-offline saver writes inside one transaction: one commit, all of it or none.
  engine_->SetGoOfflineScope([](const std::function<void()>& deliver) {
    eng::KvStore::Batch batch(eng::KvStore::Default(), "go-offline save");
    deliver();
    batch.Commit();
  });
  SetScreenSize(options_.screenWidth, options_.screenHeight);
  RegisterTemplates();
  Orvane::OrvaneCore::SetRegistry(LaunchRegistry());
  engine_->SetSceneBuilder(&ringmerge::BuildGameScene);
  Orvane::AnalyticsManager::SetDebugOverride(options_.analyticsDebug);
  Orvane::OrvaneCore::Initialize();
  engine_->LoadSceneNow();
  return true;
}

namespace {
bool Known(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
std::string Listed(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "\"" : ", \"") + n + "\"";
  return s.empty() ? "none" : s;
}
}  // namespace

bool GameApp::ApplyConsoleCommands() {
  // Console names exist once the launch has registered them: checked now, before any runs.
  const auto actions = Orvane::DebugConsole::ActionLabels();
  const auto variables = Orvane::DebugConsole::VariableNames();
  for (const auto& label : options_.consoleActions)
    if (!Known(actions, label)) {
      std::cerr << "ringmerge: no console action labelled \"" << label << "\" (there are: " << Listed(actions) << ")\n";
      return false;
    }
  for (const auto& set : options_.consoleSets)
    if (!Known(variables, set.first)) {
      std::cerr << "ringmerge: no console variable named \"" << set.first << "\" (there are: " << Listed(variables)
                << ")\n";
      return false;
    }
  // Each entry is a flag and an index into one of two lists, which keeps actions and sets
  // interleaved as given: (true, 0), (false, 0), (true, 1) runs action 0, then set 0, then action
  // 1.
  for (auto [isAction, i] : options_.consoleOrder) {
    if (isAction) {
      Orvane::DebugConsole::RunAction(options_.consoleActions[i]);
    } else {
      const auto& [name, value] = options_.consoleSets[i];
      Orvane::DebugConsole::SetVariable(name, value);
    }
    // A command may ask to quit; the rest are then dropped, and the result is still true.
    if (QuitRequested()) break;
  }
  return true;
}

// Needs the engine, so it cannot be called before Boot has made it. The screen, the interface and
// the simulated device, when there is one, must agree on the size.
void GameApp::SetScreenSize(int width, int height) {
  eng::Screen::SetSize(width, height);
  engine_->Service<eng::UiSystem>().SetScreenSize(width, height);
  if (auto* device = Orvane::Platform::SimulatedDeviceService()) device->SetScreenSize(width, height);
  if (recorder_) recorder_->ScreenSize(width, height);
}

void GameApp::Frame(float dt) {
  // A paused application gets no game time until it is resumed, as on a phone: the frame passes
  // (a recorder keeps it, so a replay passes it alike) and steps nothing.
  if (!engine_->applicationPaused()) engine_->Step(dt);
  if (recorder_) recorder_->AfterFrame(dt);
}

void GameApp::LeaveFromOutside() {
  if (left_ || !engine_ || QuitRequested()) return;
  // Set before the pause is sent, so a second call, even one made from a pause handler, does
  // nothing.
  left_ = true;
  engine_->SendApplicationPause(true);
}

bool GameApp::QuitRequested() const { return engine_ && engine_->quitRequested(); }

}  // namespace ringmerge::app
