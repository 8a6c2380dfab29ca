// The screen switcher: one screen per state, shown with its reset before its animation.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/UI/UIManager.h"
#include "support/test_support.h"

using namespace Orvane;

namespace {

// Checks that the screen switcher follows GameStateManager: a change shows the screen bound to the
// new state and hides the one shown before, while a state without a screen changes nothing on
// view. RecordingScreen writes its reset and animation calls into a log owned by the test, so
// their order can be compared as text. The last test covers the separate question of whether the
// pointer is over the interface.
struct RecordingScreen : UIScreen {
  std::vector<std::string>* log = nullptr;

 protected:
  void ResetAll() override { log->push_back(gameObject().name() + ":reset"); }
  void Animation() override { log->push_back(gameObject().name() + ":animate"); }
};

struct UIManagerTest : ::testing::Test, testing_support::EngineFixture {
  std::vector<std::string> log;
  eng::Object* root = engine().CreateObject("UI");
  RecordingScreen* Add(const std::string& name, GameState s, bool active = true) {
    eng::Object* o = engine().CreateObject(name, root);
    o->SetActive(false);  // wire the log before the first enable
    auto* sc = o->AddComponent<RecordingScreen>();
    sc->log = &log;
    sc->state = s;
    o->SetActive(active);
    return sc;
  }
};

TEST_F(UIManagerTest, EachChangeShowsOnlyTheBoundScreenResetFirst) {
  // No call in this test sets the first state: Menu is already current once construction ends,
  // with the screens in place before the switcher is added.
  engine().BeginConstruct();
  auto* menu = Add("menu", GameState::Menu);
  auto* game = Add("game", GameState::Game);
  Add("failed", GameState::LevelFailed, false);
  root->AddComponent<UIManager>();
  engine().EndConstruct(root);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Menu);
  EXPECT_TRUE(menu->gameObject().activeSelf());
  EXPECT_FALSE(game->gameObject().activeSelf()) << "authored active, hidden at the first change";
  // Drops whatever the start logged. The exact match below then also shows that hiding the menu
  // screen adds no entry.
  log.clear();
  GameStateManager::SetCurrentState(GameState::Game);
  EXPECT_EQ(log, (std::vector<std::string>{"game:reset", "game:animate"}));
  GameStateManager::SetCurrentState(GameState::NewMatch);  // no screen: the game screen stays
  EXPECT_TRUE(game->gameObject().activeSelf());
}

TEST_F(UIManagerTest, TwoScreensForOneStateLeaveTheSwitcherOff) {
  Add("a", GameState::Menu);
  Add("b", GameState::Menu);
  // Cleared after the screens are added, so the error looked for comes from the switcher's own
  // start.
  eng::Log::Clear();
  root->AddComponent<UIManager>();
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::None) << "it writes no state";
  EXPECT_TRUE(eng::Log::Contains("Two screens are bound to the state Menu", eng::LogLevel::Error));
  EXPECT_EQ(GameStateManager::OnGameStateChange.Count(), 1u) << "and does not subscribe";
}

TEST_F(UIManagerTest, PointerOverTheInterfaceIsToldApartFromTheBoard) {
  auto* canvas = engine().CreateObject("Canvas");
  canvas->AddComponent<eng::Canvas>();
  auto* rt = eng::NewUiObject(engine(), "Button", canvas);
  rt->SetSizeDelta({200, 100});
  rt->gameObject().AddComponent<eng::Image>();
  // The first point falls on the button's image, the second misses it: a canvas with nothing drawn
  // at that point does not count as interface.
  engine().input().PointerMove({540, 960});
  EXPECT_TRUE(UIManager::IsPointerOverUIObject());
  engine().input().PointerMove({100, 100});
  EXPECT_FALSE(UIManager::IsPointerOverUIObject());
}

}  // namespace
