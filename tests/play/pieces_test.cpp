// Pieces, slots, shapes and the tap gate, on the real board.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/random.h"
#include "engine/ui.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "game/Game/BlendSlice.h"
#include "game/Game/BoardGeometry.h"
#include "game/Managers/ColorManager.h"
#include "game/Managers/SaveKeys.h"
#include "game/Managers/ScoreManager.h"
#include "game/UI/ButtonElement.h"
#include "play/game_fixture.h"

using namespace ringmerge;
using Orvane::GameState;
using Orvane::GameStateManager;

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own booted game and
// temporary folder. The game is still in the menu at that point; tests that need play set the
// state to Game themselves.
struct BoardTest : ::testing::Test {
  testing_support::GameFixture g;
  BoardTest() {
    g.Boot();
    g.Frames(2);
  }
  // A slice placed by hand, without flying.
  Slice* SliceAt(float distance, float angleDeg = 180) {
    // The spawner's current slice is reused if there is one. A test that wants a second slice must
    // call SetCurrentSliceNull first, or this moves the one it already has.
    Slice* s = g.spawner()->CurrentSlice();
    if (!s) {
      SlicesSpawner::RaiseInstantiateSlice(true);
      s = g.spawner()->CurrentSlice();
    }
    // The angle is measured from the positive z axis, so the default of 180 degrees gives (0, 0,
    // -distance), on the lane that FaceColumn turns a column to.
    const float a = angleDeg * eng::kDeg2Rad;
    s->transform().SetPosition({distance * std::sin(a), 0, distance * std::cos(a)});
    return s;
  }
  // Finds the slice by looking through the slots themselves, so it reports what the board holds
  // and not what the slice believes. Returns -1 if no slot has it.
  int RingOf(Slice* s) {
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < board::kSlotsPerRing; ++c)
        if (g.slot(k, c)->CurrentSlice() == s) return k;
    return -1;
  }
};

// A value stands for a power of two: 10 shows 1024 and 13 shows 8192. From 14 on the thousands are
// cut off, not rounded: 1048576 for value 20 becomes 1048k.
TEST(Pieces, LabelsShowThousandsAboveTenThousand) {
  struct Case {
    int v;
    const char* label;
  } cases[] = {{1, "2"}, {10, "1024"}, {13, "8192"}, {14, "16k"}, {20, "1048k"}};
  for (auto& c : cases) EXPECT_EQ(UpgradableObject::Label(c.v), c.label) << c.v;
}

TEST_F(BoardTest, ColoursRepeatEveryFourteenValues) {
  for (int v = 1; v < 14; ++v) EXPECT_EQ(ColorManager::PieceColor(v), ColorManager::PieceColor(v + 14)) << v;
  // Without this, a palette of one single colour would pass the loop above.
  EXPECT_NE(ColorManager::PieceColor(1), ColorManager::PieceColor(2));
}

// Compares the three colour channels with a tolerance, since a blended colour may end a rounding
// error away from its target. Alpha is left out.
bool Near(eng::Color a, eng::Color b) {
  return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f;
}

TEST_F(BoardTest, TheNumberChangesColourWithItsSlice) {
  Slice* s = SliceAt(7.5f);
  ASSERT_NE(s->text.get(), nullptr);
  s->SetForcedValue(1);
  EXPECT_EQ(s->text->color, ColorManager::LabelColor(1)) << "at once, as the slice";
  ASSERT_NE(ColorManager::LabelColor(1), ColorManager::LabelColor(2)) << "the case needs two label colours";
  GameStateManager::SetCurrentState(GameState::Game);
  ASSERT_TRUE(s->Upgrade(1));
  // Ten frames are a sixth of a second, part of the way through the blend, so the colour must
  // match neither end. The 30 frames that follow let it finish.
  g.Frames(10);
  EXPECT_FALSE(Near(s->text->color, ColorManager::LabelColor(1))) << "on its way with the slice's colour";
  EXPECT_FALSE(Near(s->text->color, ColorManager::LabelColor(2)));
  g.Frames(30);
  EXPECT_TRUE(Near(s->text->color, ColorManager::LabelColor(2))) << "where the slice's colour ends";
  // Another pack chosen in the shop: the board and its numbers repaint.
  Orvane::SaveManager::Save(SaveKeys::ColorPack, 2);
  // Saving the pack does not by itself tell the board; this notice does. The slice has value 2
  // after the upgrade, so the label colour for 2 in the new pack is expected.
  ButtonElement::RaiseClickAction();
  g.Frames(40);
  EXPECT_TRUE(Near(s->text->color, ColorManager::PackOrDefault(2).LabelColor(2)));
}

TEST_F(BoardTest, UpgradesTakeOnlyTheirOwnValueAndGrowSlightly) {
  GameStateManager::SetCurrentState(GameState::Game);
  Slice* s = SliceAt(7.5f);
  // The field is set directly so that the test starts from value 3 without going through an
  // upgrade, and the score is read afterwards as the baseline.
  s->_value = 3;
  const int before = ScoreManager::CurrentScore();
  EXPECT_FALSE(s->Upgrade(4));
  EXPECT_EQ(ScoreManager::CurrentScore(), before);
  EXPECT_TRUE(s->Upgrade(3));
  // The expected heights follow 1 + 0.0015 times the value passed in: 3 gives 1.0045 and 4 gives
  // 1.006. The second upgrade replaces the first growth and does not add to it.
  EXPECT_NEAR(s->transform().localScale().y, 1.0045f, 1e-5);
  EXPECT_TRUE(s->Upgrade(4));
  EXPECT_NEAR(s->transform().localScale().y, 1.006f, 1e-5);
  // An upgrade scores the number the slice becomes: 3 turns into 4, worth 16, then 4 into 5, worth
  // 32. The refused upgrade adds nothing.
  EXPECT_EQ(ScoreManager::CurrentScore(), before + 16 + 32);
}

TEST_F(BoardTest, TheStopDistancePicksTheRing) {
  GameStateManager::SetCurrentState(GameState::Game);
  g.StopRings();
  struct Case {
    float distance;
    int ring;  // -1: no slot
  } cases[] = {{5.4f, 3}, {5.5f, -1}, {4.5f, 2}, {3.5f, 2}, {2.7f, 1}, {1.2f, 0}};
  for (auto& c : cases) {
    Slice* s = SliceAt(c.distance);
    s->isMoving = false;
    s->PutOnPosition();
    EXPECT_EQ(RingOf(s), c.ring) << c.distance;
    // Letting go of the slice makes the next SliceAt create a new one, and clearing its slot gives
    // the next case an empty board.
    g.spawner()->SetCurrentSliceNull();
    g.rings()->RemoveSliceFromAllCylinders(s);
  }
}

TEST_F(BoardTest, ALandingTakesTheNearestFreeSlotLowestIndexOnTies) {
  GameStateManager::SetCurrentState(GameState::Game);
  g.StopRings();
  g.FaceColumn(0);  // column 0 faces the lane at 180 degrees
  // Occupy column 0 of ring 3, then land on it from the lane: the nearest free slot is a
  // neighbour; columns 1 and 10 are equally near, so the lower index wins.
  Slice* a = SliceAt(5.4f);
  a->PutOnPosition();
  ASSERT_EQ(g.slot(3, 0)->CurrentSlice(), a);
  // Without this, SliceAt would hand back the slice already in the slot and the second landing
  // would not be tested.
  g.spawner()->SetCurrentSliceNull();
  Slice* b = SliceAt(5.4f);
  b->PutOnPosition();
  EXPECT_EQ(g.slot(3, 1)->CurrentSlice(), b);
}

// One draw must give all rings the same target, with a size from 0.5 to 1 and either sign.
TEST_F(BoardTest, RingTargetsShareOneRateAndMostlyTurnForward) {
  int positive = 0;
  for (int i = 0; i < 900; ++i) {
    g.rings()->SetSimilarRandom();
    float v = g.rings()->rotationCylinders[0]->newValue;
    for (auto& r : g.rings()->rotationCylinders) ASSERT_EQ(r->newValue, v);
    ASSERT_GE(std::fabs(v), 0.5f);
    ASSERT_LE(std::fabs(v), 1.f);
    positive += v > 0;
  }
  // Over 900 draws the share of positive values has a standard deviation of about 0.016, so a
  // tolerance of 0.06 allows for chance yet still tells two thirds from one half.
  EXPECT_NEAR(positive / 900.0, 2.0 / 3.0, 0.06);
}

TEST_F(BoardTest, RingsTurnOnlyDuringPlay) {
  auto* ring = g.rings()->rotationCylinders[1].get();
  // A target rate is set by hand, so that rings standing still in the menu are held by the state
  // and not by a rate of zero.
  ring->newValue = 1;
  const eng::Quat before = ring->transform().localRotation();
  g.Seconds(1);
  EXPECT_EQ(ring->transform().localRotation(), before) << "the menu keeps the rings still";
  EXPECT_GT(ring->rand, 0.4f) << "while the rate factor still eases";
  GameStateManager::SetCurrentState(GameState::Game);
  g.Seconds(0.5f);
  EXPECT_GT(eng::Quat::Angle(ring->transform().localRotation(), before), 5.f);
  // The state is still Game here, so this shows that the flag alone stops a ring. StopRings relies
  // on that.
  ring->rotate = false;
  const eng::Quat stopped = ring->transform().localRotation();
  g.Seconds(0.5f);
  EXPECT_EQ(ring->transform().localRotation(), stopped);
}

TEST_F(BoardTest, ASecondMorphCutsTheFirstOneShort) {
  GameStateManager::SetCurrentState(GameState::Game);
  Slice* s = SliceAt(7.5f);
  int passes = 0;
  // A morph that runs to its end raises this notice to start a merge pass, so the count tells how
  // many morphs finished.
  SlicesSpawner::OnRecalculateSlices.AddTagged<BoardTest>(this, nullptr, [&] { ++passes; });
  s->blendSlice->SetShapeValue(-1);  // below 0 means shape 0
  // Three frames are 0.05 s, which leaves the first morph unfinished when the second one replaces
  // it.
  g.Frames(3);
  s->blendSlice->SetShapeValue(2);
  g.Seconds(0.3f);
  EXPECT_EQ(passes, 1) << "only the second morph ends";
  EXPECT_TRUE(s->blendSlice->slices[2]->enabled());
  EXPECT_FALSE(s->blendSlice->slices[0]->enabled());
  EXPECT_FLOAT_EQ(s->blendSlice->slices[2]->GetBlendShapeWeight(0), 100);
  EXPECT_NE(s->blendSlice->tempMesh, nullptr);
}

TEST_F(BoardTest, ASliceMadeInTheMenuGetsNoShapeOrCollider) {
  // The state is deliberately left at the menu, the opposite of the order in StartPlay.
  SlicesSpawner::RaiseInstantiateSlice(true);
  Slice* s = g.spawner()->CurrentSlice();
  g.Frames(3);
  EXPECT_FALSE(s->blendSlice->slices[0]->enabled());
  EXPECT_EQ(s->blendSlice->tempMesh, nullptr);
}

// Follows one slice through the cases where a tap must be ignored, then through one that launches
// it. The same slice is checked throughout, so an ignored tap must also leave it ready to fly.
TEST_F(BoardTest, TheTapGate) {
  GameStateManager::SetCurrentState(GameState::Game);
  SlicesSpawner::RaiseInstantiateSlice(true);
  // Lets the input routine start and the tap cool-down run out; otherwise the taps below could be
  // ignored for the wrong reason.
  g.Frames(12);
  Slice* first = g.spawner()->CurrentSlice();
  EXPECT_EQ(first->gameObject().name(), "0");
  // A tap in the popup state is ignored.
  GameStateManager::SetCurrentState(GameState::NewMatch);
  g.Tap();
  EXPECT_FALSE(first->isMoving);
  // A tap over a button launches nothing.
  GameStateManager::SetCurrentState(GameState::Game);
  g.Frames(2);
  eng::Button* settings = nullptr;
  for (auto* b : g.engine().FindObjectsOfType<eng::Button>())
    if (b->gameObject().name() == "Settings") settings = b;
  ASSERT_NE(settings, nullptr);
  // The press goes to the middle of the button's rectangle on screen, so the interface is sure to
  // be under the pointer.
  eng::Vec2 over = settings->GetComponent<eng::RectTransform>()->GetWorldRect().center();
  g.engine().input().PointerDown(over);
  g.Frames(1);
  EXPECT_FALSE(first->isMoving);
  // The same slice now launches from a tap off the interface, which shows that the position of the
  // press made the difference.
  g.Tap();
  EXPECT_TRUE(first->isMoving);
  // Nothing new is requested while a slice flies.
  SlicesSpawner::RaiseInstantiateSlice(true);
  EXPECT_EQ(g.spawner()->CurrentSlice(), first);
}

TEST_F(BoardTest, GoingOfflineUnderThePopupKeepsTheRun) {
  GameStateManager::SetCurrentState(GameState::Game);
  GameStateManager::SetCurrentState(GameState::NewMatch);
  Orvane::OfflineManager::SaveWithoutLeaving();
  EXPECT_TRUE(Orvane::SaveManager::Exists("Slice"));
  // The default of true makes a missing key fail the check too, so the flag must really have been
  // stored as false.
  EXPECT_FALSE(Orvane::SaveManager::Load("NewGame", true)) << "the next launch resumes the run";
}

TEST_F(BoardTest, AFallCutsALandingMorphShortAndShowsOnlyTheWedge) {
  GameStateManager::SetCurrentState(GameState::Game);
  Slice* s = SliceAt(4.5f);
  g.Frames(2);
  int passes = 0;
  SlicesSpawner::OnRecalculateSlices.AddTagged<BoardTest>(this, nullptr, [&] { ++passes; });
  s->blendSlice->SetShapeValue(2);
  g.Frames(2);
  s->blendSlice->MakeTriangle();
  // The mesh is kept to be compared by pointer later: if the cut-short morph still ended, it would
  // bake a new one in its place.
  const auto wedge = s->blendSlice->tempMesh;
  EXPECT_TRUE(s->blendSlice->slices[0]->enabled());
  for (int k = 1; k < 4; ++k) EXPECT_FALSE(s->blendSlice->slices[static_cast<size_t>(k)]->enabled()) << k;
  // This is as long as the finished morph needs in ASecondMorphCutsTheFirstOneShort, so one that
  // was still running would have shown itself by now.
  g.Seconds(0.3f);
  EXPECT_EQ(passes, 0) << "the cut-short morph starts no merge pass";
  EXPECT_EQ(s->blendSlice->tempMesh, wedge) << "and bakes no ring collider into the wedge";
  EXPECT_FLOAT_EQ(s->blendSlice->slices[0]->GetBlendShapeWeight(0), 0);
}

// A slice strikes ring 0 a little outside its slot and moves in over 0.1 s. A merge pass that
// starts meanwhile (another merge's absorption ending) must find it held by the cylinder, not
// send it falling inward from where it is: it would fly through the cylinder and off the board.
TEST_F(BoardTest, ASliceStillMovingIntoItsSlotIsHeldWhereItLanded) {
  GameStateManager::SetCurrentState(GameState::Game);
  g.StopRings();
  g.FaceColumn(0);
  // The cases start outside the resting distance of 1.5 or right on it. A pass 0.05 s after the
  // landing falls halfway through the 0.1 s move, and one after 0 s comes before the slice has
  // moved at all.
  struct Case {
    float struck;  // how far out it stopped
    float after;   // seconds from the landing to the merge pass
  } cases[] = {{1.98f, 0.f}, {1.98f, 0.05f}, {1.9f, 0.f}, {1.5f, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.struck) + " out, the pass " + std::to_string(c.after) + " s after");
    Slice* s = SliceAt(c.struck);
    // One above the cylinder's value, so the pass cannot absorb the slice and its place in the
    // slot can still be checked.
    s->SetValue(g.cylinder()->Value() + 1);  // nothing to merge with
    s->PutOnPosition();
    g.spawner()->SetCurrentSliceNull();
    ASSERT_EQ(RingOf(s), 0);
    if (c.after > 0) g.Seconds(c.after);
    SlicesSpawner::RaiseRecalculateSlices();
    EXPECT_EQ(RingOf(s), 0) << "still in its slot";
    EXPECT_FALSE(s->isMoving);
    g.Seconds(1.f);
    EXPECT_EQ(RingOf(s), 0) << "and there a second later";
    EXPECT_NEAR(s->Distance(), 1.5f, 0.05f);
    // The slot is emptied and the destroy notice raised while the slice still exists, so that no
    // later case meets a pointer to a destroyed one.
    g.rings()->RemoveSliceFromAllCylinders(s);
    SlicesSpawner::RaiseDestroySlices(s);
    eng::Destroy(&s->gameObject());
    g.Frames(1);
  }
}

TEST_F(BoardTest, ASlicePushedOutOfAFullRingTakesTheShapeOfItsNewRing) {
  GameStateManager::SetCurrentState(GameState::Game);
  g.StopRings();
  g.FaceColumn(0);
  for (int c = 0; c < board::kSlotsPerRing; ++c) {
    // With column 0 on the lane, column c lies c steps of about 32.7 degrees further round, so
    // each filler lands in front of its own free slot.
    Slice* filler = SliceAt(1.9f, 180.f + 360.f * static_cast<float>(c) / board::kSlotsPerRing);
    // The values run 3, 4, 5 and repeat. The ring closes well too: slot 10 gets 4 and slot 0 has
    // 3.
    filler->SetValue(3 + c % 3);  // no two neighbours alike: nothing merges
    filler->PutOnPosition();
    g.spawner()->SetCurrentSliceNull();
  }
  g.Seconds(0.2f);  // the fillers settle
  Slice* s = SliceAt(1.9f);
  // No filler has the value 7, so the slice has nothing to merge with and must find a slot further
  // out.
  s->SetValue(7);
  s->PutOnPosition();
  ASSERT_EQ(RingOf(s), 1) << "ring 0 is full";
  // Gives the morph to the new ring's shape time to end before the shapes and probes are read.
  g.Seconds(0.2f);
  auto* shape = s->blendSlice.get();
  EXPECT_TRUE(shape->slices[1]->enabled());
  EXPECT_FALSE(shape->slices[0]->enabled());
  EXPECT_LT(eng::Vec3::Distance(shape->leftRay->position(), shape->positions[2]->position()), 1e-4f)
      << "the probes start at the inner corners of the ring-1 shape";
  EXPECT_LT(eng::Vec3::Distance(shape->rightRay->position(), shape->positions[3]->position()), 1e-4f);
}

}  // namespace
