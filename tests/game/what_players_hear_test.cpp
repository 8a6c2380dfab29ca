// What a player hears, measured on the sounds the game makes and at the volumes it plays them
// (the level at the output is the clip's times its volume): the landing carries on small
// speakers and stays under the merge, the loss stands out of what sounds beside it, and the
// music sits under the effects, above the bass, and never comes back sample for sample while a
// player listens.
#include <gtest/gtest.h>

#include <cstring>
#include <unordered_map>

#include "framework/Systems/AudioSystem/AudioManagerBehaviour.h"
#include "framework/Systems/AudioSystem/SoundBank.h"
#include "game/UI/RunSounds.h"
#include "support/measures.h"

namespace {

using namespace testing_support;
using ringmerge::GameSounds;

constexpr int kRate = eng::AudioClip::kSampleRate;
// The volumes the game plays them at.
constexpr double kMergeVolume = 0.6, kLandingVolume = 0.8, kLaunchVolume = 0.7, kLostVolume = 0.9;
constexpr double kMusicVolume = Orvane::AudioManagerBehaviour::DefaultMusicVolume;

TEST(WhatPlayersHear, TheLandingCarriesOnSmallSpeakersAndStaysUnderTheMerge) {
  const auto& landing = GameSounds::Landing()->samples();
  EXPECT_GE(ShareAbove(landing, kRate, 200), 0.5) << "at least half its energy above 200 Hz";
  const double merge = Peak(Orvane::SoundBank::MergeBlip()->samples()) * kMergeVolume;
  EXPECT_LT(Peak(landing) * kLandingVolume, merge) << "its peak under the merge's";
}

TEST(WhatPlayersHear, TheLossStandsOutOfTheMusicBesideIt) {
  // At a lost run the landing is not played and the launch is cut: the music plays beside it.
  const auto& lost = GameSounds::Lost()->samples();
  const double loss = Rms(lost, 0, static_cast<size_t>(0.3 * kRate)) * kLostVolume;
  const double music = Rms(GameSounds::Music()->samples()) * kMusicVolume;
  EXPECT_GE(Decibels(loss / music), 6) << "over its first 0.3 s";
}

TEST(WhatPlayersHear, TheMusicSitsUnderTheEffectsAndAboveTheBass) {
  // The effects of a run as they sound (each over its own length), against the music.
  std::vector<float> effects;
  for (const auto& [clip, volume] :
       {std::pair{GameSounds::Launch(), kLaunchVolume}, std::pair{GameSounds::Landing(), kLandingVolume},
        std::pair{Orvane::SoundBank::MergeBlip(), kMergeVolume}})
    for (float s : clip->samples()) effects.push_back(static_cast<float>(s * volume));
  for (int section : {0, 1, 2, 7}) {
    SCOPED_TRACE("section " + std::to_string(section));
    const eng::AudioClipPtr clip = GameSounds::MusicSection(section);
    const auto& music = clip->samples();
    const double under = Decibels(Rms(effects) / (Rms(music) * kMusicVolume));
    EXPECT_GE(under, 12);
    EXPECT_LE(under, 16);
    EXPECT_GE(ShareAbove(music, clip->frequency(), 200), 0.5) << "at least half its energy above 200 Hz";
    EXPECT_EQ(GameSounds::MusicSection(section)->samples(), music) << "the same section every time";
  }
}

TEST(WhatPlayersHear, NoEightSecondsOfMusicComeBackWithinTenMinutes) {
  // Ten minutes of sections, one after another as the music player plays them.
  std::vector<uint32_t> bits;
  const int rate = GameSounds::Music()->frequency();
  for (int section = 0; bits.size() < static_cast<size_t>(600) * rate; ++section) {
    const eng::AudioClipPtr clip = GameSounds::MusicSection(section);
    for (float s : clip->samples()) {
      uint32_t b;
      std::memcpy(&b, &s, sizeof b);
      bits.push_back(b);
    }
  }
  // Any 8 s stretch holds a whole 4 s block starting on a multiple of 4 s: a stretch that comes
  // back brings such a block back at another offset. Every offset's 4 s is hashed as it rolls
  // by and looked up among the blocks; a hit is compared sample by sample.
  const size_t w = static_cast<size_t>(4) * rate;
  constexpr uint64_t kBase = 1000003;
  uint64_t top = 1;
  for (size_t i = 1; i < w; ++i) top *= kBase;
  // Calls at(offset, hash) for every offset, the hash rolling along.
  auto roll = [&](const auto& at) {
    uint64_t h = 0;
    for (size_t i = 0; i < w; ++i) h = h * kBase + bits[i];
    for (size_t i = 0;; ++i) {
      at(i, h);
      if (i + w >= bits.size()) break;
      h = (h - bits[i] * top) * kBase + bits[i + w];
    }
  };
  std::unordered_multimap<uint64_t, size_t> blocks;
  roll([&](size_t i, uint64_t h) {
    if (i % w == 0) blocks.emplace(h, i);
  });
  int repeats = 0;
  roll([&](size_t offset, uint64_t hash) {
    auto [from, to] = blocks.equal_range(hash);
    for (auto it = from; it != to; ++it)
      if (it->second != offset &&
          std::equal(bits.begin() + static_cast<long>(offset), bits.begin() + static_cast<long>(offset + w),
                     bits.begin() + static_cast<long>(it->second)))
        if (++repeats < 4)
          ADD_FAILURE() << "the 4 s from " << static_cast<double>(it->second) / rate << " s come back at "
                        << static_cast<double>(offset) / rate << " s";
  });
  EXPECT_EQ(repeats, 0);
}

}  // namespace
