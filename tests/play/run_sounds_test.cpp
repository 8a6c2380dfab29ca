// What sounds beside the moments of a run, as the game starts its voices: at a lost run the
// falling notes play over the music with no landing thud under them, while an ordinary landing
// is heard after its launch.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/audio.h"
#include "framework/Systems/AudioSystem/AudioManager.h"
#include "framework/Systems/AudioSystem/AudioManagerBehaviour.h"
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

namespace {

// The music goes on section after section, and a reloaded scene carries on with the section
// that plays rather than starting over.
TEST(RunSounds, TheMusicMovesOnSectionBySection) {
  GameFixture g;
  g.Boot();
  g.Frames(2);
  auto* audio = Orvane::AudioManager::Behaviour();
  ASSERT_NE(audio, nullptr);
  auto playing = [&] { return audio->MusicAudioSource(audio->ActiveMusicSourceIndex())->clip(); };
  ASSERT_EQ(playing(), GameSounds::Music()) << "the first section";
  std::vector<eng::AudioClipPtr> heard{playing()};
  for (int i = 0; i < 3; ++i) {
    g.Seconds(8);
    if (playing() != heard.back()) heard.push_back(playing());
  }
  EXPECT_EQ(heard.size(), 4u) << "a new section every 8 s";
  for (size_t i = 1; i < heard.size(); ++i) {
    EXPECT_NE(heard[i]->samples(), heard[i - 1]->samples()) << "section " << i;
    EXPECT_TRUE(audio->MusicAudioSource(audio->ActiveMusicSourceIndex())->isPlaying());
  }
  const eng::AudioClipPtr before = playing();
  g.ReloadScene();
  g.Frames(3);
  EXPECT_EQ(playing(), before) << "the reload keeps the section going";
  g.Seconds(8);
  EXPECT_NE(playing(), before) << "and moves on from it";
}

}  // namespace

namespace {

// However long the music plays, only the sections around the one playing stay in memory (the
// first, kept for good, the one the other music source last played, the one playing and the
// next), each holding its own samples and no more: a long session or autoplay's hundreds of
// games must not pile them up.
TEST(RunSounds, TheMusicKeepsOnlyTheSectionsAroundTheOnePlaying) {
  GameFixture g;
  g.Boot();
  g.Frames(2);
  auto* audio = Orvane::AudioManager::Behaviour();
  ASSERT_NE(audio, nullptr);
  std::vector<std::weak_ptr<const eng::AudioClip>> heard;
  for (int i = 0; i < 12; ++i) {
    const eng::AudioClipPtr playing = audio->MusicAudioSource(audio->ActiveMusicSourceIndex())->clip();
    ASSERT_NE(playing, nullptr);
    EXPECT_EQ(playing->samples().capacity(), playing->sampleCount()) << "section " << i << " holds its samples only";
    if (heard.empty() || heard.back().lock() != playing) heard.push_back(playing);
    g.Seconds(8);
  }
  ASSERT_GE(heard.size(), 10u) << "the music moved on";
  const auto alive = std::count_if(heard.begin(), heard.end(), [](const auto& w) { return !w.expired(); });
  EXPECT_LE(alive, 3) << "of " << heard.size() << " sections heard (the next one, made ahead, is not among them)";
}

}  // namespace
