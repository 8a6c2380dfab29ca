/*
 * Builds one game from its options and drives it frame by frame. The constructor only keeps the
 * options; Boot creates the engine and must come before Frame, SetScreenSize or console commands.
 * Leaving from outside sends a pause once, while a quit asked for by the program itself suppresses
 * that pause.
 */
#include "app/game_app.h"

#include <iostream>

#include "app/launch.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Platform/DeviceService.h"
#include "framework/OrvaneCore.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "game/Scene/GameTemplates.h"

namespace ringmerge::app {

GameApp::GameApp(AppOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() = default;

bool GameApp::Boot() {
  if (!options_.dataDir.empty()) eng::KvStore::SetDataDir(options_.dataDir);
  if (!options_.resourcesDir.empty()) eng::Resources::SetRoot(options_.resourcesDir);
  eng::Random::InitState(options_.seed);
  engine_ = std::make_unique<eng::Engine>();
  // Every go-offline saver writes inside one transaction: one commit, all of it or none.
  engine_->SetGoOfflineScope([](const std::function<void()>& deliver) {
    eng::KvStore::Batch batch(eng::KvStore::Default(), "go-offline save");
    deliver();
    batch.Commit();
  });
  // Needs engine_, and runs before the launch so that initializers and the scene already find the
  // final size.
  SetScreenSize(options_.screenWidth, options_.screenHeight);
  RegisterTemplates();
  // The registry, scene builder and analytics override are set before Initialize and LoadSceneNow,
  // which come last.
  Orvane::OrvaneCore::SetRegistry(LaunchRegistry());
  engine_->SetSceneBuilder(&ringmerge::BuildGameScene);
  Orvane::AnalyticsManager::SetDebugOverride(options_.analyticsDebug);
  Orvane::OrvaneCore::Initialize();
  engine_->LoadSceneNow();
  return true;
}

void GameApp::ApplyConsoleCommands() {
  for (auto [isAction, i] : options_.consoleOrder) {
    if (isAction) {
      const auto& label = options_.consoleActions[i];
      if (!Orvane::DebugConsole::RunAction(label)) eng::Log::Error("No console action labelled \"" + label + "\"");
    } else {
      const auto& [name, value] = options_.consoleSets[i];
      if (!Orvane::DebugConsole::SetVariable(name, value)) eng::Log::Error("No console variable named \"" + name + "\"");
    }
    // A command may itself ask to quit; the remaining ones are then dropped. An unknown name is
    // only logged and the list goes on.
    if (QuitRequested()) return;
  }
}

void GameApp::SetScreenSize(int width, int height) {
  eng::Screen::SetSize(width, height);
  engine_->Service<eng::UiSystem>().SetScreenSize(width, height);
  // The simulated device may be absent, in which case only the engine side is resized.
  if (auto* device = Orvane::Platform::SimulatedDeviceService()) device->SetScreenSize(width, height);
}

void GameApp::Frame(float dt) { engine_->Step(dt); }

void GameApp::LeaveFromOutside() {
  if (left_ || !engine_ || QuitRequested()) return;
  // Set before the pause is sent, so a second call, even one made during the pause, does nothing.
  left_ = true;
  engine_->SendApplicationPause(true);
}

// False before Boot, when there is no engine to ask.
bool GameApp::QuitRequested() const { return engine_ && engine_->quitRequested(); }

}  // namespace ringmerge::app
