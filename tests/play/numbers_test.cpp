// Every number on the board reads on its slice (WCAG's 3:1 for large bold text): in play, and in
// the column lit up for the beat after a lost run.
#include <gtest/gtest.h>

#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "game/Game/BlendSlice.h"
#include "game/Game/BoardGeometry.h"
#include "play/game_fixture.h"
#include "support/measures.h"

using namespace ringmerge;
using Orvane::GameState;
using Orvane::GameStateManager;
using testing_support::GameFixture;

namespace {

// The contrast of each landed slice's number with the colour its slice shows.
std::vector<double> Contrasts(GameFixture& g) {
  std::vector<double> out;
  for (const auto& ref : g.spawner()->slices()) {
    Slice* s = ref.get();
    if (!s || !s->isOnPosition || !s->blendSlice || !s->text) continue;
    for (const auto& shape : s->blendSlice->slices)
      if (shape && shape->enabled())
        out.push_back(testing_support::ContrastRatio(shape->material().color, s->text->color));
  }
  return out;
}

TEST(Numbers, EveryNumberReadsOnItsSliceAlsoInTheColumnOfALoss) {
  GameFixture g;
  std::vector<int> slots(44, -1);
  // Three full columns of 4 to 256; with the cylinder at 4 every slice launched is a 2, which
  // cannot merge into the 32 at the end of column 0.
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) slots[static_cast<size_t>(k * board::kSlotsPerRing + c)] = 2 + k + 2 * c;
  GameFixture::PresetStore(g.dir(), slots, 2);
  g.Boot();
  g.StartPlay();
  g.StopRings();
  g.FaceColumn(0);
  g.Frames(40);
  const auto inPlay = Contrasts(g);
  ASSERT_GE(inPlay.size(), 12u);
  for (double c : inPlay) EXPECT_GE(c, 3) << "in play";
  g.Tap();  // into the full column: the run is lost, the column lights up for the beat
  for (int i = 0; i < 120 && GameStateManager::CurrentState() != GameState::LevelFailed; ++i) g.Frames(1);
  ASSERT_EQ(GameStateManager::CurrentState(), GameState::LevelFailed);
  g.Frames(3);
  const auto lit = Contrasts(g);
  ASSERT_GE(lit.size(), 12u);
  for (double c : lit) EXPECT_GE(c, 3) << "during the beat";
}

}  // namespace
