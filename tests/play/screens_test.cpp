// The screens on a booted game: payouts, the shop's rules, the settings slide, the toggles.
#include <gtest/gtest.h>

#include "app/game_view.h"
#include "engine/audio.h"
#include "engine/ui.h"
#include "framework/Platform/AnalyticsService.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/AudioSystem/AudioManager.h"
#include "framework/Systems/AudioSystem/SoundBank.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/DebugSystem/DebugConsoleOverlay.h"
#include "framework/Systems/FadeGameSystem/FadeGameManager.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Systems/VibrationSystem/VibrationManager.h"
#include "game/Game/BlendSlice.h"
#include "game/Managers/ColorManager.h"
#include "game/Managers/DevelopmentKeys.h"
#include "game/UI/ButtonElement.h"
#include "game/UI/CurrencyAnimation.h"
#include "game/UI/HUD.h"
#include "game/UI/MainMenu.h"
#include "game/UI/NewMerge.h"
#include "play/game_fixture.h"

using namespace ringmerge;
using Orvane::GameCurrencyManager;
using Orvane::GameState;
using Orvane::GameStateManager;

namespace {

// Googletest builds a new fixture for each test, so each test gets its own GameFixture, booted and
// run for two frames before the body starts. The game state, the balance and the popup's value are
// static, so a test writes the ones it depends on itself.
struct ScreensTest : ::testing::Test {
  testing_support::GameFixture g;
  ScreensTest() {
    g.Boot();
    g.Frames(2);
  }
  // Looks the object up by type in the running engine at every call. Tests that need a clear
  // failure rather than a null dereference assert the result before using it.
  template <class T>
  T* Find() {
    return g.engine().FindObjectOfType<T>();
  }
  // Counts by walking the whole list of sent events, so the result is a running total for the game
  // and not the events since the last call. Without simulated analytics it is 0.
  int SkinUnlocks() {
    int n = 0;
    if (auto* a = Orvane::Platform::SimulatedAnalytics())
      for (auto& e : a->SentEvents()) n += e.name == "skin_unlock";
    return n;
  }
};

TEST_F(ScreensTest, ThePopupPaysOutWhatMergesEarnedSinceTheLastPayout) {
  struct Case {
    float balance, pending;
    const char* shown;
    float after;
  } cases[] = {{40, 55, "15", 55}, {40, 40, "0", 40}};
  // The payout is the last shown value less the balance: 55 - 40 shows "15" and leaves 55. With
  // both at 40 it shows "0" and the balance stays at 40.
  for (auto& c : cases) {
    // The pass before ended in NewMatch, so the state goes back to play first and entering
    // NewMatch is a change again.
    GameStateManager::SetCurrentState(GameState::Game);
    GameCurrencyManager::SetCurrencyAmount(c.balance);
    CurrencyAnimation::lastShownValue = c.pending;
    NewMerge::value = 10;
    // The balance, the last shown value and the merged value must all be set before this write. No
    // frame runs between it and the checks, so the popup has to read them and pay out while the
    // state is being changed.
    GameStateManager::SetCurrentState(GameState::NewMatch);
    auto* popup = Find<NewMerge>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->amount->text, c.shown);
    // The value is a power of two's exponent: 10 stands for 2^10, shown as 1024.
    EXPECT_EQ(popup->NewMatchAmount->text, "1024");
    EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), c.after);
  }
}

TEST_F(ScreensTest, ThePopupClosesBackIntoPlayAfterItsButton) {
  GameStateManager::SetCurrentState(GameState::Game);
  NewMerge::value = 8;
  GameStateManager::SetCurrentState(GameState::NewMatch);
  g.Seconds(1.35f);  // the opening sequence, and the quarter second before presses count
  Find<NewMerge>()->next->Click();
  // The button's shrink takes 0.25 s and the closing sequence 1.05 s, so play returns 1.30 s after
  // the press. This reading is at 1.15 s, just before that, and the next at 1.45 s, just after.
  g.Seconds(0.25f + 0.9f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::NewMatch) << "the closing sequence takes 1.05 s";
  g.Seconds(0.3f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Game);
}

// The button reaches its full size 1.05 s in; presses count from a quarter second later.
TEST_F(ScreensTest, PressesOfNextDuringTheOpeningAndJustAfterItAreIgnored) {
  struct Case {
    float pressAt;
    bool closes;
  } cases[] = {{0.9f, false}, {1.2f, false}, {1.35f, true}};
  // Presses count from 1.05 + 0.25 = 1.30 s. So 0.9 falls inside the opening, 1.2 falls after the
  // button is full size but within the quarter second, and 1.35 is the first that may close the
  // popup.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pressAt);
    GameStateManager::SetCurrentState(GameState::Game);
    NewMerge::value = 8;
    GameStateManager::SetCurrentState(GameState::NewMatch);
    auto* popup = Find<NewMerge>();
    g.Seconds(c.pressAt);
    // Calls the handler directly instead of clicking the button, so what is tested is the popup's
    // own refusal and not whether the button can be pressed.
    popup->Next();
    // Longer than the 1.30 s a full close needs, so a press accepted by mistake would have ended
    // in play by the time the state is read.
    g.Seconds(1.5f);  // the button's shrink and the whole closing sequence
    EXPECT_EQ(GameStateManager::CurrentState(), c.closes ? GameState::Game : GameState::NewMatch);
    // The state alone would not show a press that began folding the card and then stopped, so the
    // card and the button must both be at full size too.
    if (!c.closes) {
      EXPECT_NEAR(popup->popUp->localScale().x, 1.f, 1e-4) << "the card stays open";
      EXPECT_NEAR(popup->next->transform().localScale().x, 1.f, 1e-4);
    }
  }
}

TEST_F(ScreensTest, ThePopupShowsTheValueAsItsSliceAndClosesFully) {
  GameStateManager::SetCurrentState(GameState::Game);
  NewMerge::value = 9;
  GameStateManager::SetCurrentState(GameState::NewMatch);
  auto* popup = Find<NewMerge>();
  ASSERT_NE(popup->valueSlice, nullptr);
  EXPECT_EQ(popup->valueSlice->color, ColorManager::PieceColor(9)) << "the slice of 512, in the pack's colour";
  g.Seconds(1.35f);
  EXPECT_NEAR(popup->valueSlice->transform().localScale().x, 1.f, 1e-4);
  popup->Next();
  // Everything is folded away and the dim gone before the play screen comes back.
  bool everythingClosed = false;
  // The popup is read before each frame is run. When the state changes the loop ends, and
  // everythingClosed keeps the reading from the last moment in NewMatch. The limit of 200 frames
  // ends the loop if the popup does not close, and the state check after it then fails.
  for (int i = 0; i < 200 && GameStateManager::CurrentState() == GameState::NewMatch; ++i) {
    // The card, the slice and the dim are read together because one of them finishing late would
    // flash over the play screen. The slice has a scale of its own, so the card's does not answer
    // for it.
    everythingClosed = popup->popUp->localScale().x < 1e-3f && popup->valueSlice->transform().localScale().x < 1e-3f &&
                       popup->bg->material().color.a < 1e-3f;
    g.Frames(1);
  }
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Game);
  EXPECT_TRUE(everythingClosed) << "the last frame of the popup shows nothing of it";
}

TEST_F(ScreensTest, TheFirstRunHintTakesNoPressFromTheBoard) {
  g.StartPlay();
  auto* hint = Find<FirstRunHint>();
  ASSERT_NE(hint, nullptr);
  g.Seconds(0.5f);
  ASSERT_GT(hint->group->alpha, 0.9f) << "a fresh store: shown";
  const auto corners = hint->GetComponent<eng::RectTransform>()->GetWorldCorners();
  // Corners 0 and 2 lie diagonally opposite, so half their sum is the middle of the rectangle.
  const eng::Vec2 centre = (corners[0] + corners[2]) * 0.5f;
  EXPECT_FALSE(g.engine().Service<eng::UiSystem>().IsPointerOverUI(centre)) << "a tap on it reaches the board";
  // The counterpart of the check above: the same query must answer true over a real button, or the
  // false for the hint would prove nothing.
  const auto gear = Find<HUD>()->settings->GetComponent<eng::RectTransform>()->GetWorldCorners();
  EXPECT_TRUE(g.engine().Service<eng::UiSystem>().IsPointerOverUI((gear[0] + gear[2]) * 0.5f))
      << "while a button there would take it";
}

TEST_F(ScreensTest, ANewSlicesNumberGrowsWithItsBody) {
  g.StartPlay();
  Slice* s = g.spawner()->CurrentSlice();
  ASSERT_NE(s, nullptr);
  // The scales are compared before each frame is run, beginning with the slice as it was spawned,
  // so the number may not lag its body by even one frame.
  for (int frame = 0; frame < 8; ++frame) {
    EXPECT_NEAR(s->text->transform().localScale().x, s->blendSlice->transform().localScale().x, 1e-4)
        << "frame " << frame;
    g.Frames(1);
  }
  // Equal scales would also hold if neither grew, so the final size is checked as well: the growth
  // is over within the eight frames.
  EXPECT_NEAR(s->text->transform().localScale().x, 1.f, 1e-4);
}

TEST_F(ScreensTest, ThePopupsNumberTakesItsSlicesLabelColour) {
  GameStateManager::SetCurrentState(GameState::Game);
  for (int v : {2, 9}) {  // a light slice (a dark number) and a dark one (a white number) in Classic
    SCOPED_TRACE(v);
    NewMerge::value = v;
    GameStateManager::SetCurrentState(GameState::NewMatch);
    g.Seconds(0.5f);
    auto* popup = Find<NewMerge>();
    ASSERT_NE(popup->NewMatchAmount.get(), nullptr);
    EXPECT_EQ(popup->NewMatchAmount->color, ColorManager::LabelColor(v));
    // Leaves the popup before the next value, so that each value is taken up by a new opening.
    GameStateManager::SetCurrentState(GameState::Game);
    g.Seconds(0.5f);
  }
  EXPECT_NE(ColorManager::LabelColor(2), ColorManager::LabelColor(9)) << "the case needs both";
}

TEST_F(ScreensTest, ASecondPressOfNextIsIgnoredUntilThePopupHasClosed) {
  GameStateManager::SetCurrentState(GameState::Game);
  NewMerge::value = 8;
  GameStateManager::SetCurrentState(GameState::NewMatch);
  g.Seconds(1.35f);
  auto* popup = Find<NewMerge>();
  popup->next->Click();
  g.Seconds(0.1f);
  // This press comes 0.1 s after the first, while the button is shrinking. If it were accepted, a
  // second closing sequence would run 0.1 s behind the first.
  popup->next->Click();
  // Steps one frame at a time to stop as soon as play returns. A longer wait here would let a
  // second closing sequence run out unnoticed.
  for (int i = 0; i < 200 && GameStateManager::CurrentState() != GameState::Game; ++i) g.Frames(1);
  ASSERT_EQ(GameStateManager::CurrentState(), GameState::Game);
  // A merge right after brings the popup back: no closing sequence of the old one closes it.
  GameStateManager::SetCurrentState(GameState::NewMatch);
  // 0.3 s is more than the 0.1 s between the two presses, so a leftover closing sequence would
  // have put the state back to play by now.
  g.Seconds(0.3f);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::NewMatch);
}

TEST_F(ScreensTest, ADoublePressOfAButtonThatStartsATransitionIsHeardAsOneClick) {
  auto& mixer = *g.engine().Service<eng::AudioSystem>().nullBackend();
  // Counts the click sounds among all the voices the null backend has recorded. The total grows
  // over the test, so each pass compares it with its own starting count.
  auto clicks = [&] {
    int n = 0;
    for (auto& v : mixer.voices()) n += v.clip == Orvane::SoundBank::ButtonClickName;
    return n;
  };
  g.Seconds(1);  // the start-up fade has uncovered the menu
  for (const char* name : {"Colors", "Play"}) {
    SCOPED_TRACE(name);
    eng::Button* b = ringmerge::app::FindPressable(g.engine(), name);
    ASSERT_NE(b, nullptr);
    const int before = clicks();
    ASSERT_TRUE(b->Click());
    // The return value is left unchecked, since what matters is that no second click is heard.
    b->Click();  // the second press of a double click: its transition has begun
    EXPECT_EQ(clicks(), before + 1);
    g.Seconds(1.5f);
    // Colors leads away from the menu, so Back must return there before Play can be found. Back
    // may sound too, which is why the count is read anew in each pass.
    if (std::string(name) == "Colors") {
      eng::Button* back = ringmerge::app::FindPressable(g.engine(), "Back");
      ASSERT_NE(back, nullptr);
      back->Click();
    }
    g.Seconds(1.5f);
  }
}

TEST_F(ScreensTest, TheHomeButtonSavesOnceHoweverOftenItIsPressed) {
  GameStateManager::SetCurrentState(GameState::Game);
  int saves = 0;
  Orvane::OfflineManager::OnGoToOffline.AddTagged<ScreensTest>(this, nullptr, [&] { ++saves; });
  auto* hud = Find<HUD>();
  // Both presses come before any frame runs, so the scene has not yet unloaded when the second
  // arrives and the two must end in one save.
  hud->Home();
  hud->Home();
  g.Frames(2);  // saved as the scene unloads, at the end of the frame after the press
  EXPECT_EQ(saves, 1);
}

TEST_F(ScreensTest, TheLevelLabelsShowTheLevelOfTheRunInPlay) {
  auto labels = [&] {  // the menu's and the play screen's, shown or not
    std::vector<std::string> out;
    for (const char* screen : {"Main Menu", "HUD"})
      out.push_back(g.engine().Find(screen)->GetComponent<Level>()->level->text);
    return out;
  };
  Find<MainMenu>()->play->Click();
  g.Seconds(0.3f);
  ASSERT_EQ(GameStateManager::CurrentState(), GameState::Game);
  EXPECT_EQ(labels(), (std::vector<std::string>{"Level 1", "Level 1"}));
  // The labels are read with no frame in between, so both must change while the event is being
  // published, including the one on the screen that is not shown.
  Orvane::PubSubManager::Publish(Orvane::LevelSetEvent{7});
  EXPECT_EQ(labels(), (std::vector<std::string>{"Level 7", "Level 7"}));
}

TEST_F(ScreensTest, TheSettingsDrawerSlidesOutAndBackWithItsDelays) {
  GameStateManager::SetCurrentState(GameState::Game);
  auto* hud = Find<HUD>();
  auto* homeRect = hud->home->GetComponent<eng::RectTransform>();
  hud->settings->Click();
  // Opening: the switches slide at once and are out by 0.26 s, when the home button has had at
  // most 0.06 s of its own slide. It is out by 0.46 s.
  g.Seconds(0.26f);
  EXPECT_NEAR(hud->vibro->anchoredPosition().y, -115, 0.5);
  EXPECT_GT(homeRect->anchoredPosition().y, -100) << "the home button follows 0.2 s later";
  g.Seconds(0.2f);
  EXPECT_NEAR(homeRect->anchoredPosition().y, -115, 0.5);
  // Closing runs in the other order: the home button goes first and is back by 0.26 s, while the
  // switches wait 0.3 s and are back by 0.56 s.
  hud->settings->Click();
  g.Seconds(0.26f);
  EXPECT_NEAR(homeRect->anchoredPosition().y, 0, 0.5);
  EXPECT_NEAR(hud->vibro->anchoredPosition().y, -115, 0.5) << "the toggle waits 0.3 s";
  g.Seconds(0.3f);
  EXPECT_NEAR(hud->vibro->anchoredPosition().y, 0, 0.5);
  EXPECT_NEAR(hud->sound->anchoredPosition().y, 0, 0.5) << "the sound switch slides with the vibration switch";
}

TEST_F(ScreensTest, TheSoundSwitchMutesAndItsCrossFollowsEveryWriteOfTheSwitch) {
  // Starts from a known switch, so that the cross is expected to be hidden. The cross is hidden by
  // a scale of 0, which is why the checks read its scale and not its active flag.
  Orvane::AudioManager::UnMute();
  GameStateManager::SetCurrentState(GameState::Game);
  auto* sound = Find<SoundButton>();
  ASSERT_NE(sound, nullptr);
  auto cross = [&] { return sound->mutedIcon->transform().localScale().x; };
  EXPECT_FLOAT_EQ(cross(), 0.f);
  sound->GetComponent<eng::Button>()->Click();
  EXPECT_TRUE(Orvane::AudioManager::IsMuted());
  g.Seconds(0.35f);
  EXPECT_NEAR(cross(), 1.f, 1e-4);
  // This write does not go through the button, so the cross has to follow the switch itself and
  // not the click.
  Orvane::AudioManager::UnMute();  // as the M key does
  g.Seconds(0.35f);
  EXPECT_NEAR(cross(), 0.f, 1e-4);
}

TEST_F(ScreensTest, TheVibrationToggleShowsItsCrossWhileOff) {
  Orvane::VibrationManager::SetCanVibrate(false);
  GameStateManager::SetCurrentState(GameState::Game);  // the HUD's toggle is enabled now
  auto* toggle = Find<VibrationButton>();
  // No frame has run since the state changed, so the cross must stand at full size from the moment
  // the toggle is enabled. A click animates it, hence the 0.35 s wait further down.
  EXPECT_FLOAT_EQ(toggle->turnedOffVibrationIcon->transform().localScale().x, 1.f);
  toggle->GetComponent<eng::Button>()->Click();
  EXPECT_TRUE(Orvane::VibrationManager::CanVibrate());
  g.Seconds(0.35f);
  EXPECT_NEAR(toggle->turnedOffVibrationIcon->transform().localScale().x, 0.f, 1e-4);
}

// A and D answer only while the console is open or its variable says so.
TEST_F(ScreensTest, TheDevelopmentKeysActOnlyWithTheConsoleOpenOrTheirVariableSet) {
  struct Case {
    const char* what;
    int variable;
    bool consoleOpen;
    bool acts;
  } cases[] = {
      {"a player's game", 0, false, false},
      {"the variable set", 1, false, true},
      {"the console open", 0, true, true},
      {"another value of the variable", 2, false, false},
  };
  g.StartPlay();
  g.Frames(5);
  auto* console = Find<Orvane::DebugConsoleOverlay>();
  ASSERT_NE(console, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The variable and the console are both set in each pass, so no case inherits them from the
    // one before. Of the values tried, 1 turns the keys on while 0 and 2 do not.
    ASSERT_TRUE(Orvane::DebugConsole::SetVariable(DevelopmentKeys::kVariable, c.variable));
    console->SetOpen(c.consoleOpen);
    ringmerge::Slice* waiting = g.spawner()->CurrentSlice();
    ASSERT_NE(waiting, nullptr);
    std::vector<float> targets;
    // Each ring's target speed is noted before the keys are pressed, as the waiting slice is. The
    // A key shows as a difference in this list, the D key as a different slice object.
    for (const auto& r : g.rings()->rotationCylinders) targets.push_back(r->newValue);
    // Each key is held for one frame and released for another, so the input system sees two
    // separate presses.
    for (auto key : {eng::KeyCode::D, eng::KeyCode::A}) {
      g.engine().input().KeyDown(key);
      g.Frames(1);
      g.engine().input().KeyUp(key);
      g.Frames(1);
    }
    std::vector<float> now;
    for (const auto& r : g.rings()->rotationCylinders) now.push_back(r->newValue);
    EXPECT_EQ(g.spawner()->CurrentSlice() != waiting, c.acts) << "D: a new waiting slice";
    EXPECT_EQ(now != targets, c.acts) << "A: new ring speeds";
  }
  console->SetOpen(false);
}

// Adds access to the shop's buttons. An index is a position in the holder's list, where the packs
// come first in the order of ColorManager::Packs(), so pack(2) is the third pack. It must lie
// within the list.
struct ShopTest : ScreensTest {
  ButtonsHolder* holder() { return Find<ButtonsHolder>(); }
  ButtonElement* pack(int i) { return holder()->buttonElements[static_cast<size_t>(i)].get(); }
};

TEST_F(ShopTest, PacksComeFirstThenTenInertPlaceholders) {
  auto& els = holder()->buttonElements;
  ASSERT_EQ(els.size(), ColorManager::Packs().size() + 10);
  EXPECT_TRUE(pack(0)->selected->gameObject().activeSelf()) << "pack 0 is owned and selected on a fresh install";
  EXPECT_TRUE(pack(0)->purchased->gameObject().activeSelf());
  EXPECT_FALSE(pack(0)->price->activeSelf());
  EXPECT_FLOAT_EQ(pack(1)->blockText->color.a, 1.f) << "a pack above the balance is covered";
  EXPECT_EQ(pack(0)->name->text, "Classic") << "the free pack shows its display name, not its key \"0\"";
  EXPECT_EQ(pack(1)->name->text, "Ocean") << "without a display name the button shows the name";
  ButtonElement* placeholder = els.back().get();
  EXPECT_TRUE(placeholder->locked->gameObject().activeSelf());
  EXPECT_FALSE(placeholder->price->activeSelf()) << "no price badge behind the padlock";
  // A placeholder stands for no pack, so clicking it must leave the stored choice at pack 0.
  placeholder->OnClick();
  EXPECT_EQ(Orvane::SaveManager::Load("ColorPack", 0), 0);
}

TEST_F(ShopTest, APackChosenDuringAPurchasesFoldKeepsTheOnlySelectionMarker) {
  GameCurrencyManager::SetCurrencyAmount(500);
  pack(2)->OnClick();  // bought: folds for 0.2 s, then unfolds
  g.Seconds(0.1f);
  // Chosen 0.1 s into the 0.2 s fold. When pack 2 unfolds it must look at the choice as it is
  // then, or two packs would carry the marker.
  pack(0)->OnClick();
  g.Seconds(0.5f);
  // The default of -1 tells a stored 0 from a key that was not written.
  EXPECT_EQ(Orvane::SaveManager::Load("ColorPack", -1), 0);
  EXPECT_TRUE(pack(0)->selected->gameObject().activeSelf());
  EXPECT_FALSE(pack(2)->selected->gameObject().activeSelf());
  EXPECT_TRUE(pack(2)->purchased->gameObject().activeSelf()) << "still shown as owned";
  EXPECT_EQ(SkinUnlocks(), 1);
}

TEST_F(ShopTest, APackBoughtUnderItsDisplayNameIsOwnedAndReportedUnderItsName) {
  ButtonElement* ocean = pack(1);
  // Works on a copy of the settings, so that the display name is the one thing that differs when
  // the button is initialised again.
  ButtonSettings s = ocean->buttonSettings;
  s.DisplayName = "Deep Sea";
  ocean->Initialize(s, "ColorPack");
  EXPECT_EQ(ocean->name->text, "Deep Sea");
  GameCurrencyManager::SetCurrencyAmount(500);
  ocean->OnClick();
  g.Seconds(0.45f);
  // Ownership is stored under the name and not the display name, so changing the text a player
  // sees does not lose a purchase.
  EXPECT_TRUE(Orvane::SaveManager::Load("Ocean", false));
  EXPECT_FALSE(Orvane::SaveManager::Load("Deep Sea", false));
  const auto& sent = Orvane::Platform::SimulatedAnalytics()->SentEvents();
  ASSERT_FALSE(sent.empty());
  ASSERT_EQ(sent.back().name, "skin_unlock");
  const auto* name = Orvane::FindParameter(sent.back().parameters, "skin_name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::get<std::string>(*name), "Ocean");
}

TEST_F(ShopTest, ThePacksPicturesAndTheBackdropAreDrawnInTheirPacksColours) {
  auto& ui = g.engine().Service<eng::UiSystem>();
  const auto& packs = ColorManager::Packs();
  for (size_t i = 0; i < packs.size(); ++i) {
    SCOPED_TRACE(packs[i].colorsName);
    const eng::SpriteArt* swatch = ui.FindSprite(packs[i].sprite);
    const eng::SpriteArt* owned = ui.FindSprite(packs[i].purchased);
    ASSERT_NE(swatch, nullptr);
    ASSERT_NE(owned, nullptr);
    // The stripes are the board's colours of 2, 4, 8, 16 and 32.
    const std::vector<eng::Color> first(packs[i].colors.begin() + 1, packs[i].colors.begin() + 6);
    // The range takes indexes 1 to 5, the exponents of 2 to 32, and leaves out index 0. Both
    // pictures carry the same stripes and differ by the tick.
    EXPECT_EQ(swatch->stripes, first);
    EXPECT_EQ(owned->stripes, first);
    EXPECT_FALSE(swatch->ticked);
    EXPECT_TRUE(owned->ticked) << "an owned pack's picture carries the tick";
  }
  auto* backdrop = Find<eng::BackgroundGradient>();
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(backdrop->top, packs[0].backTop);
  EXPECT_EQ(backdrop->bottom, packs[0].backBottom);
  GameCurrencyManager::SetCurrencyAmount(500);
  pack(2)->OnClick();
  // Read with no frame run since the click, so the backdrop must change during the click itself.
  EXPECT_EQ(backdrop->top, packs[2].backTop) << "the backdrop follows the chosen pack";
  EXPECT_EQ(backdrop->bottom, packs[2].backBottom);
}

TEST_F(ShopTest, APackBoughtWithMostOfTheBalanceShowsOwnedAndSelectedWithoutItsCover) {
  GameCurrencyManager::SetCurrencyAmount(500);
  ButtonElement* sunset = pack(2);  // priced 300: 200 are left, below its price
  sunset->OnClick();
  for (int tenth = 0; tenth <= 10; ++tenth) {  // through the fold, the unfold and past the cover's fade
    // The first reading comes before any frame and the last after a full second. Reading every
    // tenth catches a cover that shows for a while and fades again, which one check at the end
    // would miss.
    EXPECT_LT(sunset->blockText->color.a, 1e-3f) << "at " << tenth << " tenths of a second";
    g.Seconds(0.1f);
  }
  EXPECT_TRUE(sunset->selected->gameObject().activeSelf());
  EXPECT_TRUE(sunset->purchased->gameObject().activeSelf());
  EXPECT_FALSE(sunset->price->activeSelf());
}

TEST_F(ShopTest, BuyingSelectingAndUnaffordableClicks) {
  GameCurrencyManager::SetCurrencyAmount(500);
  ButtonElement* sunset = pack(2);  // priced 300
  ASSERT_EQ(sunset->buttonSettings.Price, 300);
  int backgroundChanges = 0;
  ButtonElement::OnClickAction.AddTagged<ShopTest>(this, nullptr, [&] { ++backgroundChanges; });
  sunset->OnClick();
  // No frame has run since the click: the choice, the ownership, the payment (500 - 300 = 200) and
  // the report are all complete when OnClick returns, and the animation decides none of them.
  EXPECT_EQ(Orvane::SaveManager::Load("ColorPack", 0), 2);
  EXPECT_TRUE(Orvane::SaveManager::Load("Sunset", false));
  EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), 200);
  EXPECT_EQ(backgroundChanges, 1);
  EXPECT_EQ(SkinUnlocks(), 1) << "the unlock is reported as the purchase is stored, before the fold";
  g.Seconds(0.45f);
  EXPECT_EQ(SkinUnlocks(), 1) << "and once";
  EXPECT_TRUE(sunset->selected->gameObject().activeSelf());
  EXPECT_FALSE(pack(0)->selected->gameObject().activeSelf());
  EXPECT_NEAR(sunset->transform().localScale().x, 1.f, 1e-4);
  // Back to the owned pack 0: selected at once, no event, no cost.
  pack(0)->OnClick();
  EXPECT_EQ(Orvane::SaveManager::Load("ColorPack", -1), 0);
  EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), 200);
  EXPECT_EQ(SkinUnlocks(), 1);
  // Above the balance: nothing at all.
  ButtonElement* neon = pack(6);
  // With 200 left this pack is out of reach. The click must store neither a choice nor ownership,
  // and the cover must be there after the wait.
  neon->OnClick();
  EXPECT_EQ(Orvane::SaveManager::Load("ColorPack", -1), 0);
  EXPECT_FALSE(Orvane::SaveManager::Load("Neon", false));
  g.Seconds(0.6f);
  EXPECT_NEAR(neon->blockText->color.a, 1.f, 1e-3);
  EXPECT_NEAR(sunset->blockText->color.a, 0.f, 1e-3) << "owned packs never show the cover";
}

}  // namespace

namespace {

TEST(SceneDressing, TheSceneOpensByUncoveringAndItsButtonsClick) {
  testing_support::GameFixture g;
  g.Boot();
  g.Frames(1);
  auto* fade = Orvane::FadeGameManager::Behaviour();
  ASSERT_NE(fade, nullptr);
  EXPECT_TRUE(fade->gameObject().activeSelf()) << "the first frame starts the uncovering";
  EXPECT_NE(ringmerge::app::FindPressable(g.engine(), "Play"), nullptr) << "the cover lets taps through";
  g.Seconds(1);
  EXPECT_FALSE(fade->gameObject().activeSelf());
  EXPECT_TRUE(Orvane::FadeGameManager::CanStartFade());

  auto& mixer = *g.engine().Service<eng::AudioSystem>().nullBackend();
  // The list also holds earlier voices such as the music, so the click is judged by growth: one
  // voice more, and the newest one is the button's sound.
  const size_t before = mixer.voices().size();
  ringmerge::app::FindPressable(g.engine(), "Play")->Click();
  ASSERT_EQ(mixer.voices().size(), before + 1);
  EXPECT_EQ(mixer.voices().back().clip, Orvane::SoundBank::ButtonClickName);

  g.ReloadScene();  // a reloaded scene opens the same way
  g.Frames(2);
  // The pointer is the one fetched before the reload: the fade's behaviour outlives the scene and
  // is switched on again for the new one.
  EXPECT_TRUE(fade->gameObject().activeSelf());
}

}  // namespace
