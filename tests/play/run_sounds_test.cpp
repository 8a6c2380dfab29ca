// What sounds beside the moments of a run, as the game starts its voices: at a lost run the
// falling notes play over the music with no landing thud under them, while an ordinary landing
// is heard after its launch.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "game/Game/BoardGeometry.h"
#include "game/UI/RunSounds.h"
#include "play/game_fixture.h"

using namespace ringmerge;
using Orvane::GameState;
using Orvane::GameStateManager;
using testing_support::GameFixture;

namespace {

TEST(RunSounds, TheLossPlaysAloneOverTheMusic) {
  struct Case {
    const char* what;
    bool fullOuterRing;  // the launched slice strikes a full outer ring: the run is lost
  } cases[] = {{"a landing", false}, {"a lost run", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameFixture g;
    std::vector<int> slots(44, -1);
    if (c.fullOuterRing)
      for (int k = 0; k < 4; ++k) slots[static_cast<size_t>(k * board::kSlotsPerRing)] = 2 + k;
    GameFixture::PresetStore(g.dir(), slots, 2);
    g.Boot();
    g.StartPlay();
    g.StopRings();
    g.FaceColumn(0);
    auto& mixer = *g.engine().Service<eng::AudioSystem>().nullBackend();
    g.Tap();
    g.Frames(90);
    ASSERT_EQ(GameStateManager::CurrentState() == GameState::LevelFailed, c.fullOuterRing);
    std::vector<std::string> started;
    for (const auto& v : mixer.voices())
      if (v.clip != GameSounds::MusicName) started.push_back(v.clip);
    const char* second = c.fullOuterRing ? GameSounds::LostName : GameSounds::LandingName;
    EXPECT_EQ(started, (std::vector<std::string>{GameSounds::LaunchName, second}));
  }
}

}  // namespace
