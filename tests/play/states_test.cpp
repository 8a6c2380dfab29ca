// Changes of state in played runs: none is overtaken by another one written while it is being
// announced, which would leave the screen switcher showing the older state's screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay.h"
#include "engine/engine.h"
#include "framework/OrvaneCore.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/UI/UIManager.h"
#include "play/game_fixture.h"

using Orvane::GameState;
using Orvane::GameStateManager;

namespace {

// At the end of every frame: the screen of the current state is the one shown. It lives under
// the framework's holder, which scene reloads keep.
struct ScreenWatch : eng::Component {
  std::vector<std::string>* faults = nullptr;
  void LateUpdate() override {
    auto* switcher = engine().FindObjectOfType<Orvane::UIManager>();
    if (!switcher || faults->size() >= 5) return;
    const GameState s = GameStateManager::CurrentState();
    const auto it = switcher->screens().find(s);
    if (it != switcher->screens().end() && it->second && !it->second->gameObject().activeInHierarchy())
      faults->push_back(std::string("in state ") + Orvane::GameStateName(s) + " another screen is shown");
  }
};

}  // namespace

TEST(States, EveryChangeInPlayedRunsIsCurrentWhileAnnouncedAndItsScreenIsTheOneShown) {
  testing_support::GameFixture g;
  g.Boot();
  g.Frames(2);
  int changes = 0;
  std::vector<std::string> faults;
  const char tag = 0;
  const eng::ScopedConnection watch =
      GameStateManager::OnGameStateChange.AddTagged<const char>(&tag, &tag, [&](GameState s) {
        ++changes;
        if (s != GameStateManager::CurrentState() && faults.size() < 5)
          faults.push_back(std::string(Orvane::GameStateName(s)) + " announced while the state is already " +
                           Orvane::GameStateName(GameStateManager::CurrentState()));
      });
  eng::Object* holder = &Orvane::OrvaneCore::behavioursHolder()->gameObject();
  eng::Object* watcher = g.engine().CreateObject("Screen Watch");
  watcher->SetParent(holder, false);
  watcher->AddComponent<ScreenWatch>()->faults = &faults;

  const ringmerge::app::AutoplayReport report = ringmerge::app::RunAutoplay(g.app(), 3);
  EXPECT_TRUE(report.failure.empty()) << report.failure;
  EXPECT_GE(changes, 6) << "three runs: into play and lost, each";
  EXPECT_EQ(faults, std::vector<std::string>{});
}
