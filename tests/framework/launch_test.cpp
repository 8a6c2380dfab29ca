// The launch registry's ordering pass, and the framework bootstrapped twice in one process.
#include <gtest/gtest.h>

#include "engine/kvstore.h"
#include "engine/resources.h"
#include "framework/OrvaneContext.h"
#include "framework/OrvaneCore.h"
#include "framework/OrvaneLaunch.h"
#include "framework/OrvaneTemplates.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/Systems/ScoreSystem/ScoreManager.h"
#include "support/launch_names.h"
#include "support/test_support.h"

using namespace Orvane;

namespace {

using testing_support::LaunchNames;

// Entries with made-up owners: the owner is identified by a small distinct type per index.
template <int N>
struct Owner {};
// Dependencies are matched by type, so the same Owner<N> must be used for an entry and in the Deps
// that refer to it. The third field stays null because these entries are only put in order.
template <int N>
LaunchInitializer Entry(std::string name, std::vector<std::type_index> deps = {}) {
  return {ClassId<Owner<N>>(), std::move(name), nullptr, std::move(deps)};
}

TEST(LaunchOrder, ExchangesMoveADependentToItsDependencysPlace) {
  struct Case {
    const char* what;
    std::vector<LaunchInitializer> in;
    std::vector<std::string> out;
  };
  // In the third case A trades places with C, giving C, B, A; inserting C before A would give C,
  // A, B. In the chain C, B, A is the only order that satisfies both dependencies. Owner<9> and
  // Owner<7> belong to no entry, and a dependency on them moves nothing.
  std::vector<Case> cases = {
      {"empty", {}, {}},
      {"one", {Entry<0>("A", Deps<Owner<9>>())}, {"A"}},
      {"dependency registered later", {Entry<0>("A", Deps<Owner<2>>()), Entry<1>("B"), Entry<2>("C")}, {"C", "B", "A"}},
      {"dependency already earlier", {Entry<0>("A"), Entry<1>("B", Deps<Owner<0>>())}, {"A", "B"}},
      {"dependency without initializer", {Entry<0>("A", Deps<Owner<7>>()), Entry<1>("B")}, {"A", "B"}},
      {"chain", {Entry<0>("A", Deps<Owner<1>>()), Entry<1>("B", Deps<Owner<2>>()), Entry<2>("C")}, {"C", "B", "A"}},
  };
  for (auto& c : cases) EXPECT_EQ(LaunchNames(OrvaneCore::OrderInitializers(c.in)), c.out) << c.what;
}

TEST(LaunchOrder, ReciprocalPairsAreReportedAndKeepTheirOrder) {
  eng::Log::SetEchoToStderr(false);
  // The log is shared between tests, so it is emptied to make sure the error comes from this call.
  eng::Log::Clear();
  // Each of the two wants the other first, so exchanging them could go on without end; the pair is
  // left as registered.
  auto out = OrvaneCore::OrderInitializers({Entry<0>("Alpha", Deps<Owner<1>>()), Entry<1>("Beta", Deps<Owner<0>>())});
  EXPECT_EQ(LaunchNames(out), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_TRUE(eng::Log::Contains("Reciprocal Interdependence between Alpha and Beta", eng::LogLevel::Error));
}

TEST(LaunchOrder, ACycleOfThreeEndsWithAnErrorInsteadOfLoopingForever) {
  eng::Log::SetEchoToStderr(false);
  // No two of these name each other, so looking for reciprocal pairs does not find the problem.
  // Any order breaks one of the three dependencies, so the test asks only that no entry is lost.
  auto out = OrvaneCore::OrderInitializers(
      {Entry<0>("A", Deps<Owner<1>>()), Entry<1>("B", Deps<Owner<2>>()), Entry<2>("C", Deps<Owner<0>>())});
  EXPECT_EQ(out.size(), 3u);
  EXPECT_TRUE(eng::Log::Contains("Dependency cycle", eng::LogLevel::Error));
}

// A space goes before each capital except the first character, whatever stands in front of it: a
// digit, an underscore or another capital. That is why the D in 2D ends up on its own.
TEST(LaunchOrder, BehaviourNamesGetASpaceBeforeInnerCapitals) {
  EXPECT_EQ(OrvaneCore::BehaviourObjectName("PubSubManagerBehaviour"), "Pub Sub Manager Behaviour");
  EXPECT_EQ(OrvaneCore::BehaviourObjectName("Audio2DBehaviour"), "Audio2 D Behaviour");
  EXPECT_EQ(OrvaneCore::BehaviourObjectName("my_Class"), "my_ Class");
}

int strayCalls = 0;
void Stray() { ++strayCalls; }

// The framework alone, bootstrapped on a fresh engine; what it shows right after the bootstrap.
std::string BootstrapPicture(const testing_support::EngineFixture& fx) {
  // The data directory, the templates and the registry are set before Initialize so that the
  // launch works from them; the directory comes from the fixture and not from the user's own
  // saves.
  eng::KvStore::SetDataDir(fx.dir().string());
  RegisterFrameworkTemplates();
  OrvaneCore::SetRegistry(FrameworkLaunchEntries());
  OrvaneCore::Initialize();
  // The state is gathered into one string, so two launches can be compared at once and a
  // difference shows up by name. The handler counts would reveal subscriptions left over or made
  // twice.
  std::string p = "behaviours:";
  for (auto* child : OrvaneCore::behavioursHolder()->gameObject().children()) p += " [" + child->name() + "]";
  p += " offline " + std::to_string(OfflineManager::OnGoToOffline.Count()) + ", currency " +
       std::to_string(GameCurrencyManager::OnGameCurrencyChange.Count()) + ", session " +
       std::to_string(GameCurrencyManager::SessionCurrencyAmount()) + ", score " +
       std::to_string(ScoreSystem::ScoreManager::Score()) + ", state " +
       GameStateName(GameStateManager::CurrentState()) + ", console " +
       std::to_string(DebugConsole::ActionLabels().size());
  return p;
}

TEST(Bootstrap, RunsAgainInTheSameProcessFromNothingTheRunBeforeLeft) {
  std::string first;
  {
    // This engine ends with the inner block, before Teardown and before the second one starts, so
    // two engines never exist side by side here.
    testing_support::EngineFixture fx;
    first = BootstrapPicture(fx);
    // Amount, score and state are all changed after the picture is taken, so that anything carried
    // over has a chance to make the second picture differ.
    GameCurrencyManager::SetCurrencyAmount(100);
    ScoreSystem::ScoreManager::SetScore(40);
    GameStateManager::SetCurrentState(GameState::Game);
    OfflineManager::OnGoToOffline.Add(&Stray);  // bound to a free function: it never goes by itself
  }
  OrvaneContext::Teardown();
  testing_support::EngineFixture fx;
  EXPECT_EQ(BootstrapPicture(fx), first);
  // The action is triggered for real as well, which tests the removal of the handler by its effect
  // and not just by the count in the picture.
  OfflineManager::ProcessGoToOfflineAction();
  EXPECT_EQ(strayCalls, 0) << "a handler of the first run was called in the second";
}

}  // namespace
