// The game's own sounds: short effects well inside full scale, and a quiet music loop whose
// seam does not click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/UI/RunSounds.h"

using ringmerge::GameSounds;

namespace {

// Checks length, loudness and end samples of the generated clips. Peak() gives the largest
// absolute sample, so negative swings count as much as positive ones, and an empty clip gives 0.
float Peak(const eng::AudioClip& c) {
  float p = 0;
  for (float v : c.samples()) p = std::max(p, std::fabs(v));
  return p;
}

TEST(GameSounds, EffectsAreShortAndLoudWithoutClipping) {
  const eng::AudioClipPtr effects[] = {GameSounds::Launch(), GameSounds::Landing(), GameSounds::NewMerge(),
                                       GameSounds::Lost(), GameSounds::Purchase()};
  for (const auto& clip : effects) {
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length(), 0.05f) << clip->name();
    EXPECT_LT(clip->length(), 1.f) << clip->name() << ": a moment, not a tune";
    EXPECT_GT(Peak(*clip), 0.25f) << clip->name() << ": heard over the music";
    EXPECT_LE(Peak(*clip), 1.f) << clip->name();
    // A clip that stops far from zero jumps to silence, and that jump is heard as a click.
    EXPECT_LT(std::fabs(clip->samples().back()), 0.01f) << clip->name() << ": ends without a click";
  }
}

TEST(GameSounds, TheMusicIsAQuietLoopWithASilentSeam) {
  const eng::AudioClipPtr& music = GameSounds::Music();
  ASSERT_NE(music, nullptr);
  EXPECT_NEAR(music->length(), 8.f, 1e-3f);
  EXPECT_LT(Peak(*music), 0.35f) << "quiet in the clip itself";
  EXPECT_GT(Peak(*music), 0.05f);
  EXPECT_LT(std::fabs(music->samples().front()), 0.01f);
  // With both ends within 0.01 of zero, the jump from the last sample back to the first stays
  // below 0.02.
  EXPECT_LT(std::fabs(music->samples().back()), 0.01f);
  // Compares the pointers, not the samples: a second call must return the same clip.
  EXPECT_EQ(GameSounds::Music(), music) << "made once";
}

}  // namespace
