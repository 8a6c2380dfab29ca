// The window's software mixer, without a device: how long a voice sounds at a pitch, how loud,
// and what happens to voices that ended or were stopped.
#include <gtest/gtest.h>

#include <vector>

#include "desktop/audio_mixer.h"

namespace {

using ringmerge::desktop::Mixer;

constexpr int kRate = 1000;  // output frames a second; the clips below use the same rate

eng::AudioClipPtr Flat(int samples, float value = 0.5f) {
  return std::make_shared<eng::AudioClip>("flat", std::vector<float>(static_cast<size_t>(samples), value), kRate);
}

eng::VoiceStart Voice(eng::AudioClipPtr clip, float volume = 1, float pitch = 1, bool loop = false) {
  eng::VoiceStart v;
  v.clip = std::move(clip);
  v.volume = volume;
  v.pitch = pitch;
  v.loop = loop;
  return v;
}

// Renders mono frames and counts those that sound.
int Sounding(Mixer& m, int frames, std::vector<float>* out = nullptr) {
  std::vector<float> buf(static_cast<size_t>(frames));
  m.Render(buf.data(), frames, 1);
  int n = 0;
  for (float s : buf) n += s != 0.f;
  if (out) *out = buf;
  return n;
}

TEST(Mixer, APitchChangesHowLongAClipSounds) {
  struct Case {
    float pitch;
    int sounding;  // frames of a 100-sample clip
  } cases[] = {{1, 100}, {2, 50}, {0.5f, 199}, {-2, 50}};
  for (const Case& c : cases) {
    Mixer m(kRate);
    ASSERT_NE(m.Start(Voice(Flat(100), 1, c.pitch)), 0u);
    EXPECT_NEAR(Sounding(m, 400), c.sounding, 1) << "pitch " << c.pitch;
    EXPECT_EQ(m.voiceCount(), 0u) << "an ended voice is forgotten";
  }
}

TEST(Mixer, VolumesScaleAndTheSumIsLimited) {
  Mixer m(kRate);
  m.Start(Voice(Flat(50), 0.5f));
  std::vector<float> out;
  Sounding(m, 10, &out);
  EXPECT_FLOAT_EQ(out[5], 0.25f);
  for (int i = 0; i < 3; ++i) m.Start(Voice(Flat(50, 0.6f)));
  Sounding(m, 10, &out);
  for (float s : out) EXPECT_LE(s, Mixer::kCeiling) << "0.25 + 3 x 0.6, held under the ceiling";
  EXPECT_NEAR(out[5], Mixer::kCeiling, 1e-6f);
  // Once the loud stretch is over, a quiet voice sounds at its own level again.
  Sounding(m, 1000);
  m.Start(Voice(Flat(50), 0.5f));
  Sounding(m, 10, &out);
  EXPECT_NEAR(out[5], 0.25f, 1e-3f) << "the gain has come back";
  std::vector<float> stereo(20);
  m.Render(stereo.data(), 10, 2);
  EXPECT_EQ(stereo[10], stereo[11]) << "both channels carry the mono voice";
}

TEST(Mixer, AVolumeChangeGlidesOverOneBlock) {
  Mixer m(kRate);
  // A clip under the limiter's ceiling, so only the glide shapes it.
  const eng::VoiceId id = m.Start(Voice(Flat(1000, 0.8f), 1, 1, true));
  m.SetVolume(id, 0);
  std::vector<float> out;
  Sounding(m, 100, &out);
  EXPECT_GT(out[0], 0.72f);
  EXPECT_NEAR(out[49], 0.4f, 0.016f);
  EXPECT_FLOAT_EQ(out[99], 0.f);
  EXPECT_EQ(Sounding(m, 100), 0);
  EXPECT_EQ(m.voiceCount(), 1u) << "a silent looping voice still plays";
}

TEST(Mixer, AOneShotStoppedBeforeTheOutputReachedItIsStillHeard) {
  Mixer m(kRate);
  m.Stop(m.Start(Voice(Flat(30))));  // the frame clock ended it before the device's next block
  std::vector<float> out;
  EXPECT_GT(Sounding(m, 64, &out), 20);
  EXPECT_GT(out[0], out[20]) << "fading";
  EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(Mixer, PausedStoppedAndLoopingVoices) {
  Mixer m(kRate);
  const eng::VoiceId loop = m.Start(Voice(Flat(30), 1, 1, true));
  EXPECT_EQ(Sounding(m, 100), 100) << "a loop wraps around";
  m.SetPaused(loop, true);
  EXPECT_EQ(Sounding(m, 100), 0);
  m.SetPaused(loop, false);
  EXPECT_EQ(Sounding(m, 10), 10);
  m.Stop(loop);
  EXPECT_EQ(Sounding(m, 10), 9) << "a stop fades out over the next block";
  EXPECT_EQ(m.voiceCount(), 0u);
  // Calls on voices that are gone, and on ids never given, change nothing.
  m.SetVolume(loop, 1);
  m.SetPitch(loop, 2);
  m.SetPaused(loop, false);
  m.Stop(12345);
  EXPECT_EQ(Sounding(m, 10), 0);
  EXPECT_EQ(m.Start(Voice(Flat(0))), 0u) << "an empty clip starts nothing";
  EXPECT_EQ(m.Start(Voice(nullptr)), 0u);
}

}  // namespace
