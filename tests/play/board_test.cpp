// The board driven as the screens and the player drive it: launches, landings, merges, lost
// runs, popups and the saved run.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/kvstore.h"
#include "engine/random.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "game/Game/BoardGeometry.h"
#include "game/Managers/ScoreManager.h"
#include "game/UI/CurrencyAnimation.h"
#include "game/UI/NewMerge.h"
#include "play/game_fixture.h"
#include "support/test_support.h"

using namespace ringmerge;
using Orvane::GameState;
using Orvane::GameStateManager;
using testing_support::GameFixture;

namespace {

constexpr int N = board::kSlotsPerRing;
int Idx(int ring, int column) { return ring * N + column; }

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Frames until the launched slice has landed or merged, or the run is lost.
void Fly(GameFixture& g, int maxFrames = 240) {
  eng::Ref<Slice> s = g.spawner()->CurrentSlice();  // reads null once the slice is gone
  g.Tap();
  for (int i = 0; i < maxFrames; ++i) {
    if (!s || s->isOnPosition || s->Value() < 0) return;
    if (GameStateManager::CurrentState() == GameState::LevelFailed) return;
    g.Frames(1);
  }
}

TEST(Board, AFirstSliceStrikesTheCylinderLandsInRingZeroAndMergesIntoIt) {
  GameFixture g;
  g.Boot();
  g.StartPlay();
  g.StopRings();
  g.FaceColumn(0);
  Slice* first = g.spawner()->CurrentSlice();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name(), "0");
  EXPECT_EQ(first->Value(), 1) << "while the cylinder is below 4 every slice shows 2";
  Fly(g);
  ASSERT_TRUE(first->isOnPosition);
  EXPECT_EQ(g.slot(0, 0)->CurrentSlice(), first);
  g.Seconds(0.5f);  // morph 0.1 s, then the pass merges it into the cylinder (0.3 s)
  EXPECT_EQ(g.cylinder()->Value(), 2);
  EXPECT_EQ(ScoreManager::CurrentScore(), 4);
  EXPECT_FALSE(g.slot(0, 0)->HaveSlice());
  ASSERT_NE(g.spawner()->CurrentSlice(), nullptr) << "the settled board asks for the next slice";
  EXPECT_EQ(g.spawner()->CurrentSlice()->gameObject().name(), "1");
}

TEST(Board, AMergeChainUnfoldsOneMergeAtATime) {
  GameFixture g;
  std::vector<int> slots(44, -1);
  slots[Idx(0, 3)] = 3;
  slots[Idx(1, 3)] = 3;
  slots[Idx(2, 3)] = 4;
  GameFixture::PresetStore(g.dir(), slots, 5);
  g.Boot();
  g.Frames(2);  // the saver rebuilds the board at its first frame
  ASSERT_EQ(g.SlotValues()[Idx(2, 3)], 4);
  GameStateManager::SetCurrentState(GameState::Game);
  g.StopRings();
  SlicesSpawner::RaiseRecalculateSlices();
  // 1: ring 1 falls into ring 0 (3 + 3).
  EXPECT_EQ(g.slot(0, 3)->CurrentSlice()->Value(), 4);
  EXPECT_EQ(g.slot(1, 3)->CurrentSlice()->Value(), -1) << "absorbed, still in its slot for 0.3 s";
  EXPECT_EQ(g.slot(2, 3)->CurrentSlice()->Value(), 4) << "only one merge per pass";
  g.Seconds(0.35f);
  // 2: the ring-2 slice lost its support and falls into ring 1.
  g.Seconds(0.5f);
  EXPECT_FALSE(g.slot(2, 3)->HaveSlice());
  // 3: it lands on ring 1, merges into ring 0 (4 + 4), then ring 0 merges into the cylinder (5 + 5).
  g.Seconds(1.5f);
  EXPECT_EQ(g.cylinder()->Value(), 6);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::NewMatch);
  EXPECT_EQ(NewMerge::value, 6);
  EXPECT_EQ(g.SlotValues(), std::vector<int>(44, -1));
}

// Column 0 holds inner, inner + 1, inner + 2 and, on the outer ring, a 2 (value 1) facing the
// lane; the cylinder shows 4, so every new slice is a 2 too. Play has started.
void BootFacingAnOuterTwo(GameFixture& g, int inner) {
  std::vector<int> slots(44, -1);
  for (int k = 0; k < 3; ++k) slots[Idx(k, 0)] = inner + k;
  slots[Idx(3, 0)] = 1;
  GameFixture::PresetStore(g.dir(), slots, 2);
  g.Boot();
  g.StartPlay();
  g.StopRings();
  g.FaceColumn(0);
}

TEST(Board, AContactMergeWithAnOuterSliceCreatesTheNextSliceAtOnce) {
  GameFixture g;
  BootFacingAnOuterTwo(g, 2);
  Slice* flying = g.spawner()->CurrentSlice();
  Slice* outer = g.slot(3, 0)->CurrentSlice();
  ASSERT_EQ(flying->Value(), 1);
  g.Tap();
  for (int i = 0; i < 200 && flying->Value() != -1; ++i) g.Frames(1);
  EXPECT_EQ(flying->Value(), -1) << "the flying slice merges away";
  EXPECT_EQ(outer->Value(), 2);
  ASSERT_NE(g.spawner()->CurrentSlice(), nullptr);
  EXPECT_NE(g.spawner()->CurrentSlice(), flying) << "the next slice exists while the absorbed one shrinks";
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Game);
}

// A contact merge on the outer ring creates the next slice at once; launched while the absorbed
// one still shrinks, it flies on through it and what it strikes next decides: a merge, or a
// lost run that ends once. (Each case in a process of its own: the managers' statics.)
void LaunchWhileTheLastOneIsAbsorbed(int value, GameState state, int outerAfter, size_t finishes) {
  GameFixture g;
  BootFacingAnOuterTwo(g, 5);
  eng::Ref<Slice> first = g.spawner()->CurrentSlice();
  Slice* outer = g.slot(3, 0)->CurrentSlice();
  g.Tap();
  for (int i = 0; i < 200 && first->Value() != -1; ++i) g.Frames(1);
  ASSERT_EQ(outer->Value(), 2);
  eng::Ref<Slice> second = g.spawner()->CurrentSlice();
  ASSERT_TRUE(second);
  second->SetValue(value);
  g.Seconds(0.1f);  // the tap cool-down
  ASSERT_TRUE(first) << "the first one still shrinks (0.3 s)";
  g.Tap();
  for (int i = 0; i < 120 && second && second->Value() != -1 && !second->isOnPosition; ++i) g.Frames(1);
  EXPECT_EQ(GameStateManager::CurrentState(), state);
  EXPECT_EQ(outer->Value(), outerAfter);
  g.Frames(30);
  std::string events = ReadFile(g.dir() / "analytics.jsonl");
  size_t n = 0;
  for (size_t at = events.find("level_finish"); at != std::string::npos; at = events.find("level_finish", at + 1)) ++n;
  EXPECT_EQ(n, finishes) << events;
}

TEST(Board, ASliceLaunchedWhileTheLastOneIsAbsorbedMergesWithTheSliceBehindIt) {
  LaunchWhileTheLastOneIsAbsorbed(2, GameState::Game, 3, 0);
}

TEST(Board, ASliceLaunchedWhileTheLastOneIsAbsorbedLosesTheRunOnce) {
  LaunchWhileTheLastOneIsAbsorbed(3, GameState::LevelFailed, 2, 1);
}

TEST(Board, StrikingADifferentOuterSliceLosesTheRunAndDiscardsTheSave) {
  GameFixture g;
  std::vector<int> slots(44, -1);
  for (int k = 0; k < 4; ++k) slots[Idx(k, 0)] = 2 + k;
  GameFixture::PresetStore(g.dir(), slots, 2);
  {
    eng::KvStore s((g.dir() / "save.db").string());
    s.SaveInt("BestScore", 100);
    s.SaveInt("Score", 80);
    s.SaveFloat("GamePlayTime", 61.5f);
  }
  g.Boot();
  g.StartPlay();
  g.StopRings();
  g.FaceColumn(0);
  ASSERT_EQ(ScoreManager::CurrentScore(), 80);
  Fly(g);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LevelFailed);
  auto& store = eng::KvStore::Default();
  EXPECT_TRUE(store.LoadBool("NewGame", false));
  EXPECT_EQ(store.LoadInt("BestScore", 0), 100);
  EXPECT_EQ(store.LoadInt("Score", -1), 0);
  EXPECT_EQ(store.LoadFloat("GamePlayTime", -1), 0.f);
  EXPECT_EQ(ScoreManager::CurrentScore(), 0);
  // The failed screen leaves only the score and currency savers: the failed board, the
  // cylinder and the play time are never saved again.
  g.Frames(30);
  const auto before = store.LoadIntArray("Slice", {});
  ScoreManager::SetCurrentScore(7);
  Orvane::OfflineManager::SaveWithoutLeaving();
  EXPECT_EQ(store.LoadIntArray("Slice", {}), before);
  EXPECT_FALSE(store.Exists("LastMergeTime"));
  EXPECT_EQ(store.LoadInt("Score", -1), 7);
  std::string events = ReadFile(g.dir() / "analytics.jsonl");
  EXPECT_NE(events.find("level_finish"), std::string::npos);
}

// Two neighbours being absorbed at once (each by a merge of its own) both hold -1: they are no
// pair for the neighbour walk, and one whose inward neighbour is gone does not start to fall.
TEST(Board, SlicesBeingAbsorbedAreNoMergePartners) {
  GameFixture g;
  std::vector<int> slots(44, -1);
  slots[Idx(0, 4)] = 5;
  slots[Idx(0, 5)] = 6;
  slots[Idx(1, 4)] = 3;
  slots[Idx(1, 5)] = 3;
  GameFixture::PresetStore(g.dir(), slots, 2);
  g.Boot();
  g.Frames(2);
  GameStateManager::SetCurrentState(GameState::Game);
  g.StopRings();
  Slice* a = g.slot(1, 4)->CurrentSlice();
  Slice* b = g.slot(1, 5)->CurrentSlice();
  Slice* under = g.slot(0, 5)->CurrentSlice();
  ASSERT_TRUE(a && b && under);
  a->Merge();
  b->Merge();
  under->Merge();  // b loses its support while it shrinks
  const int score = ScoreManager::CurrentScore();
  EXPECT_FALSE(g.rings()->RefreshCircles());
  EXPECT_FALSE(b->MakeRayCasts());
  EXPECT_EQ(a->Value(), -1);
  EXPECT_EQ(b->Value(), -1);
  EXPECT_FALSE(b->isMoving) << "an absorbed slice stays in its slot until it is destroyed";
  EXPECT_EQ(g.slot(1, 5)->CurrentSlice(), b);
  EXPECT_EQ(ScoreManager::CurrentScore(), score);
  g.Seconds(0.5f);
  for (int v : g.SlotValues()) EXPECT_NE(v, 0);
}

// Column 0 holds 2, 3, 4 and, on the outer ring, 4 again: the outer 4 would merge inward at the
// next pass. The flying 2 strikes it and loses the run; a pass raised after that (the end of a
// morph or of an absorption still under way) changes nothing: no merge pays score or currency
// into the next run, no slice falls, the run ends once.
TEST(Board, NothingMergesOrFallsAfterTheRunIsLost) {
  GameFixture g;
  std::vector<int> slots(44, -1);
  for (int k = 0; k < 3; ++k) slots[Idx(k, 0)] = 2 + k;
  slots[Idx(3, 0)] = 4;
  GameFixture::PresetStore(g.dir(), slots, 2);
  g.Boot();
  g.StartPlay();
  g.StopRings();
  g.FaceColumn(0);
  eng::Ref<Slice> lost = g.spawner()->CurrentSlice();
  Fly(g);
  ASSERT_EQ(GameStateManager::CurrentState(), GameState::LevelFailed);
  const std::vector<int> board = g.SlotValues();
  const float pending = CurrencyAnimation::lastShownValue;
  SlicesSpawner::RaiseRecalculateSlices();
  g.Seconds(2);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::LevelFailed);
  EXPECT_EQ(ScoreManager::CurrentScore(), 0);
  EXPECT_EQ(CurrencyAnimation::lastShownValue, pending);
  EXPECT_EQ(g.SlotValues(), board);
  ASSERT_TRUE(lost);
  EXPECT_TRUE(lost->isOnPosition);
  EXPECT_FALSE(lost->isMoving);
  const std::string events = ReadFile(g.dir() / "analytics.jsonl");
  EXPECT_EQ(events.find("level_finish"), events.rfind("level_finish")) << events;
}

TEST(Board, SlicesOfNineAndUpOpenThePopupAtTheNextSliceRequestOnly) {
  GameFixture g;
  std::vector<int> slots(44, -1);
  slots[Idx(0, 2)] = 8;
  slots[Idx(0, 3)] = 8;
  GameFixture::PresetStore(g.dir(), slots, 12);
  g.Boot();
  g.Frames(2);
  GameStateManager::SetCurrentState(GameState::Game);
  g.StopRings();
  SlicesSpawner::RaiseRecalculateSlices();  // the neighbour walk: slot 3 takes slot 2
  Slice* taker = g.slot(0, 3)->CurrentSlice();
  EXPECT_EQ(taker->Value(), 9);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Game) << "no popup before the next request";
  SlicesSpawner::RaiseInstantiateSlice(false);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::NewMatch);
  EXPECT_EQ(NewMerge::value, 9);
  GameStateManager::SetCurrentState(GameState::Game);
  SlicesSpawner::RaiseInstantiateSlice(false);
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Game) << "one check per upgrade";
}

TEST(Board, TheCylinderOpensThePopupFromFiveUpOnly) {
  for (int start : {4, 5}) {
    GameFixture g;
    std::vector<int> slots(44, -1);
    slots[Idx(0, 1)] = start;
    GameFixture::PresetStore(g.dir(), slots, start);
    g.Boot();
    g.Frames(2);
    GameStateManager::SetCurrentState(GameState::Game);
    SlicesSpawner::RaiseRecalculateSlices();
    EXPECT_EQ(g.cylinder()->Value(), start + 1);
    EXPECT_EQ(GameStateManager::CurrentState() == GameState::NewMatch, start == 5) << start;
  }
}

TEST(Board, ARunSavedOnGoingOfflineIsRebuiltByTheNextLoadAndTheNextProcess) {
  const testing_support::TempDir dir{"resume"};
  std::vector<int> saved;
  {
    GameFixture g(dir);
    g.Boot();
    g.StartPlay();
    for (int i = 0; i < 4; ++i) {
      Fly(g);
      g.Settle();
    }
    g.engine().SendApplicationPause(true);
    saved = g.SlotValues();
    EXPECT_FALSE(eng::KvStore::Default().LoadBool("NewGame", true));
    const int cyl = g.cylinder()->Value();
    g.ReloadScene();
    g.Frames(2);
    EXPECT_EQ(g.SlotValues(), saved);
    EXPECT_EQ(g.cylinder()->Value(), cyl);
  }
  {
    GameFixture g(dir);  // another launch on the same data folder
    g.Boot();
    g.Frames(2);
    EXPECT_EQ(g.SlotValues(), saved);
  }
}

TEST(Board, AReloadLeavesTheNoticesHoldingOnlyTheNewScenesHandlers) {
  GameFixture g;
  g.Boot();
  g.StartPlay();
  Fly(g);
  g.Settle();
  auto counts = [] {
    return std::vector<size_t>{SlicesSpawner::OnInstantiateSlice.Count(), SlicesSpawner::OnRecalculateSlices.Count(),
                               SlicesSpawner::OnDestroySlices.Count(), Orvane::OfflineManager::OnGoToOffline.Count(),
                               GameStateManager::OnGameStateChange.Count()};
  };
  g.ReloadScene();
  g.Frames(2);
  auto fresh = counts();
  for (int i = 0; i < 3; ++i) {
    g.ReloadScene();
    g.Frames(2);
    EXPECT_EQ(counts(), fresh);
  }
  // A reloaded scene has no slice yet: only the spawner listens for the next-slice request.
  EXPECT_EQ(SlicesSpawner::OnInstantiateSlice.Count(), 1u);
  EXPECT_EQ(SlicesSpawner::OnDestroySlices.Count(), 1u + 44u) << "the spawner and every slot";
}

// Random boards, random ring angles: wherever a launched slice lands, it lands just outside
// what it struck, in a free slot, and the board keeps one slice per slot.
TEST(BoardGeometry, LaunchedSlicesLandJustOutsideWhatTheyStrike) {
  eng::Random::InitState(99);
  int landed = 0, outer = 0;
  for (int trial = 0; trial < 40; ++trial) {
    GameFixture g({}, 1000 + trial);
    std::vector<int> slots(44, -1);
    std::vector<int> height(N);
    for (int c = 0; c < N; ++c) {
      height[c] = eng::Random::Range(0, 4);  // columns filled from the inside, 0 to 3 deep
      for (int k = 0; k < height[c]; ++k) slots[Idx(k, c)] = 2 + ((c + k) % 2);  // never the flying 1 ...
    }
    // Neighbours of equal value would merge along the ring; give every slice a distinct odd/even mix.
    for (int c = 0; c < N; ++c)
      for (int k = 0; k < height[c]; ++k) slots[Idx(k, c)] = 2 + ((c + 2 * k) % 3) + 3 * (c % 2);
    GameFixture::PresetStore(g.dir(), slots, 3);
    g.Boot();
    g.StartPlay();
    g.StopRings();
    const float angle = eng::Random::Range(0.f, 360.f);
    for (auto& r : g.rings()->rotationCylinders) r->transform().SetLocalRotation(eng::Quat::Euler(0, angle, 0));
    Slice* s = g.spawner()->CurrentSlice();
    ASSERT_EQ(s->Value(), 1);
    Fly(g);
    if (GameStateManager::CurrentState() == GameState::LevelFailed || s->Value() < 0) {
      ++outer;  // struck ring 3 from outside
      continue;
    }
    ASSERT_TRUE(s->isOnPosition) << "trial " << trial;
    int ringOf = -1, column = -1, holders = 0;
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < N; ++c)
        if (g.slot(k, c)->CurrentSlice() == s) {
          ringOf = k;
          column = c;
          ++holders;
        }
    ASSERT_EQ(holders, 1) << "trial " << trial;
    EXPECT_EQ(slots[Idx(ringOf, column)], -1) << "it took a free slot";
    EXPECT_TRUE(ringOf == 0 || slots[Idx(ringOf - 1, column)] != -1 || slots[Idx(ringOf - 1, (column + 1) % N)] != -1 ||
                slots[Idx(ringOf - 1, (column + N - 1) % N)] != -1)
        << "trial " << trial << ": ring " << ringOf << " column " << column;
    ++landed;
  }
  EXPECT_GT(landed, 10);
}

}  // namespace
