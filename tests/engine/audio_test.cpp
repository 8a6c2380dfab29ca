// Audio sources, the generated clips, and the mixer seen through the recording null backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "support/test_support.h"

using namespace eng;

namespace {

// At pitch 1, playback moves on by 0.125 s a frame, so the 0.5 s clips below last exactly four
// frames and positions can be compared without rounding drift.
constexpr float kDt = 0.125f;  // an exact binary fraction: playback positions add up exactly

struct AudioTest : ::testing::Test, testing_support::EngineFixture {
  // Half a second exactly (22050 samples): four frames of kDt at pitch 1.
  AudioClipPtr halfSecond = AudioClip::Tone("half", 440, 0.5f);
  AudioClipPtr blip = AudioClip::Sweep("blip", 600, 1200, 0.5f);

  // Dereferences nullBackend(), so it may be called only while a null mixer is installed. Fetch it
  // again after SetBackend rather than keeping the reference, because the mixer behind it changes.
  NullAudioBackend& Mixer() { return *engine().Service<AudioSystem>().nullBackend(); }
  // The clip is set only after AddComponent has run the creation callbacks, so nothing plays on
  // awake here and each test starts the sound itself.
  AudioSource* Source(const char* name = "speaker") {
    auto* s = engine().CreateObject(name)->AddComponent<AudioSource>();
    s->SetClip(halfSecond);
    return s;
  }
};

TEST_F(AudioTest, AClipPlaysToItsEndOnTheUnscaledClock) {
  struct Case {
    const char* what;
    float pitch;
    bool loop;
    // Counts frames up to the last one in which the clip is still playing. At pitch 1, 0.5 / 0.125
    // gives 4 frames, so 3 and then the final one; at pitch 2 it gives 2, so 1 and then the final
    // one.
    int framesStillPlaying;  // then one more frame
    bool playingAfter;
  } cases[] = {
      {"pitch 1 ends after its length", 1, false, 3, false},
      {"pitch 2 ends twice as early", 2, false, 1, false},
      {"a negative pitch plays at its magnitude", -2, false, 1, false},
      {"a looped clip wraps around", 1, true, 3, true},
  };
  engine().time().timeScale = 0;  // the game's time scale does not slow sound
  for (auto& c : cases) {
    auto* s = Source(c.what);
    s->SetPitch(c.pitch);
    s->SetLoop(c.loop);
    s->Play();
    // The null mixer numbers voices from 1 in starting order and keeps stopped ones in its
    // history, so the count right after Play is the id of the voice just started.
    const VoiceId voice = static_cast<VoiceId>(Mixer().voices().size());
    Frames(c.framesStillPlaying, kDt);
    EXPECT_TRUE(s->isPlaying()) << c.what;
    // Position advances by frame time times the pitch's magnitude: 3 * 0.125 * 1 = 0.375 s for the
    // first case, 1 * 0.125 * 2 = 0.25 s for pitch 2 and for pitch -2.
    EXPECT_FLOAT_EQ(s->time(), c.framesStillPlaying * kDt * std::fabs(c.pitch)) << c.what;
    Frames(1, kDt);
    EXPECT_EQ(s->isPlaying(), c.playingAfter) << c.what;
    EXPECT_EQ(!Mixer().Find(voice)->stopped, c.playingAfter) << c.what << ": the mixer is told when a clip ends";
    if (c.loop) {
      // The fourth frame brings the position to 0.5 s, the clip's length, which wraps to exactly
      // 0.
      EXPECT_FLOAT_EQ(s->time(), 0) << c.what;
    }
    // Destruction is deferred to the end of a frame, so the extra frame below removes this source
    // before the next case starts.
    Destroy(&s->gameObject());
    Frames(1, kDt);
  }
}

TEST_F(AudioTest, OneShotsOverlapAndFollowTheSourcesVolumeAndPitch) {
  auto* s = Source();
  s->SetVolume(0.5f);
  // A one-shot's volume is its own scale times the source's volume, here 0.5 * 0.5 = 0.25.
  s->PlayOneShot(blip, 0.5f);
  s->PlayOneShot(blip, 0.5f);
  s->PlayOneShot(nullptr, 1);  // a missing clip: nothing
  ASSERT_EQ(Mixer().Active().size(), 2u);
  // startVolume keeps the value the voice began with, while volume follows later changes to the
  // source.
  EXPECT_FLOAT_EQ(Mixer().Active()[1].startVolume, 0.25f);
  EXPECT_TRUE(s->isPlaying());
  s->SetVolume(2);  // clamped to 1
  s->SetPitch(1.5f);
  for (auto& v : Mixer().Active()) {
    // The one-shot's own scale of 0.5 survives the source's change: 1 * 0.5 = 0.5, where an
    // unclamped 2 would give 1.
    EXPECT_FLOAT_EQ(v.volume, 0.5f);
    EXPECT_FLOAT_EQ(v.pitch, 1.5f);
  }
  s->Play();
  EXPECT_EQ(Mixer().Active().size(), 3u) << "the clip plays beside the one-shots";
  s->Stop();
  EXPECT_TRUE(Mixer().Active().empty());
  EXPECT_FALSE(s->isPlaying());
  // Neither the missing clip nor the out-of-range volume may leave a line in the log.
  EXPECT_EQ(Log::Lines().size(), 0u);
}

TEST_F(AudioTest, PauseHoldsEverythingWhereItIsAndUnPauseResumes) {
  auto* s = Source();
  s->SetLoop(true);
  s->Play();
  s->PlayOneShot(blip);
  Frames(1, kDt);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  for (auto& v : Mixer().Active()) EXPECT_TRUE(v.paused);
  // Three frames are 0.375 s, enough to move the position visibly if the pause did not hold it at
  // 0.125 s.
  Frames(3, kDt);
  EXPECT_FLOAT_EQ(s->time(), kDt);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  for (auto& v : Mixer().Active()) EXPECT_FALSE(v.paused);
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(s->time(), 2 * kDt);
  // The one-shot has played two unpaused frames, 0.25 s of its 0.5 s, so it is still sounding when
  // the clip changes. The new clip is not started by being set.
  s->SetClip(blip);
  EXPECT_EQ(Mixer().Active().size(), 1u) << "a new clip stops the old one, not the one-shots";
}

TEST_F(AudioTest, SwitchingOffOrDestroyingASourceSilencesIt) {
  struct Case {
    const char* what;
    std::function<void(AudioSource&)> act;
  } cases[] = {
      {"component disabled", [](AudioSource& s) { s.SetEnabled(false); }},
      {"object deactivated", [](AudioSource& s) { s.gameObject().SetActive(false); }},
      {"component destroyed", [](AudioSource& s) { Destroy(&s); }},
      {"object destroyed", [](AudioSource& s) { Destroy(&s.gameObject()); }},
  };
  for (auto& c : cases) {
    auto* s = Source(c.what);
    // Looping keeps the clip from ending by itself, and the 0.5 s one-shot outlasts the single
    // frame below, so only the action under test can explain the silence.
    s->SetLoop(true);
    s->Play();
    s->PlayOneShot(blip);
    c.act(*s);
    // The two Destroy cases need this frame, as destruction is carried out at its end.
    Frames(1, kDt);
    EXPECT_TRUE(Mixer().Active().empty()) << c.what;
  }
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenTheSourceIsSwitchedOn) {
  // The recipe sets the clip before the creation callbacks are delivered, so play on awake finds a
  // clip to start, unlike in Source().
  Prefab speaker{"Speaker", [this](Object& root) { root.AddComponent<AudioSource>()->SetClip(halfSecond); }};
  engine().Instantiate(speaker);
  EXPECT_EQ(Mixer().StartedClips(), (std::vector<std::string>{"half"}));
  speaker.startActive = false;
  Object* off = engine().Instantiate(speaker);
  // voices() also holds stopped voices, so an unchanged count shows that no voice was started at
  // all, not just that none is sounding now.
  EXPECT_EQ(Mixer().voices().size(), 1u) << "an inactive copy stays silent";
  off->SetActive(true);
  EXPECT_EQ(Mixer().voices().size(), 2u);
  auto* quiet = engine().CreateObject("quiet")->AddComponent<AudioSource>();
  // Switched off before it has a clip, so neither play on awake nor the explicit Play below may
  // start a voice; Play logs a warning instead.
  quiet->gameObject().SetActive(false);
  quiet->SetClip(halfSecond);
  quiet->Play();
  EXPECT_EQ(Mixer().voices().size(), 2u);
  EXPECT_TRUE(Log::Contains("Can not play a disabled audio source", LogLevel::Warning));
}

// A mixer that only counts, to tell it from the null one.
struct CountingBackend : AudioBackend {
  // Static because the audio system owns the mixer and a test has no pointer to it. The count
  // outlives each mixer, so tests set it to 0 first.
  static inline int starts = 0;
  VoiceId StartVoice(const VoiceStart&) override { return static_cast<VoiceId>(++starts); }
  void StopVoice(VoiceId) override {}
  void SetVoicePaused(VoiceId, bool) override {}
  void SetVoiceVolume(VoiceId, float) override {}
  void SetVoicePitch(VoiceId, float) override {}
};

TEST_F(AudioTest, ANewMixerTakesOverThePlayingVoicesWhereTheyAre) {
  CountingBackend::starts = 0;
  auto* s = Source();
  s->SetLoop(true);
  s->SetVolume(0.5f);
  s->Play();
  // Two frames put the looped clip at 0.25 s, halfway through, so a restart from the beginning
  // would show in startTime.
  Frames(2, kDt);
  auto& system = engine().Service<AudioSystem>();
  system.SetBackend(std::make_unique<NullAudioBackend>());
  ASSERT_EQ(system.nullBackend()->voices().size(), 1u);
  auto v = system.nullBackend()->voices()[0];
  EXPECT_EQ(v.clip, "half");
  EXPECT_FLOAT_EQ(v.startTime, 2 * kDt);
  EXPECT_FLOAT_EQ(v.volume, 0.5f);
  EXPECT_TRUE(v.loop);
  system.SetBackend(std::make_unique<CountingBackend>());
  // nullBackend() gives null when the installed mixer is of another type, which is why this test
  // does not use Mixer() after the swap.
  EXPECT_EQ(system.nullBackend(), nullptr);
  EXPECT_EQ(CountingBackend::starts, 1);
}

// The null mixer keeps a bounded history: past its limit it forgets stopped voices, and the
// voices still playing, the oldest included, keep answering to their ids.
TEST(NullMixer, VoicesStillPlayingAnswerToTheirIdsAfterTheStoppedOnesAreForgotten) {
  NullAudioBackend mixer;
  const VoiceId first = mixer.StartVoice({});
  // Counting from 1 allows for the first voice: after the loop, one playing and kHistoryLimit - 1
  // stopped voices have been started, which just fills the history.
  for (size_t i = 1; i < NullAudioBackend::kHistoryLimit; ++i) mixer.StopVoice(mixer.StartVoice({}));
  const VoiceId last = mixer.StartVoice({});  // over the limit: the stopped ones go
  ASSERT_EQ(mixer.voices().size(), 2u);
  // The ids must work apart from the position in voices(), since the last voice now sits at index
  // 1 although its id is far higher.
  mixer.SetVoiceVolume(first, 0.25f);
  mixer.StopVoice(last);
  ASSERT_NE(mixer.Find(first), nullptr);
  EXPECT_FLOAT_EQ(mixer.Find(first)->volume, 0.25f);
  EXPECT_TRUE(mixer.Find(last)->stopped);
  // An id not yet handed out gives null, just like a forgotten one.
  EXPECT_EQ(mixer.Find(last + 1), nullptr);
  EXPECT_EQ(mixer.Find(first + 1), nullptr) << "forgotten";
}

// A headless process plays for as long as it is asked (1,000 autoplay games start about 700,000
// voices): what the null mixer keeps stays within a fixed size, its storage included.
TEST(NullMixer, ItsRecordsStayWithinAFixedSizeHoweverManyVoicesItPlays) {
  NullAudioBackend mixer;
  const VoiceId music = mixer.StartVoice({});  // one voice plays throughout
  size_t most = 0;
  for (int i = 0; i < 200000; ++i) {
    mixer.StopVoice(mixer.StartVoice({}));
    // Capacity is measured rather than size, because storage kept after records are dropped counts
    // towards the limit too.
    most = std::max(most, mixer.voices().capacity());
  }
  // The bound is 512 * 1024 = 524288 bytes, under 3 bytes for each of the 200000 voices, so it
  // cannot hold if every record is kept.
  EXPECT_LE(most * sizeof(NullAudioBackend::Voice), 512u << 10) << most << " records";
  EXPECT_NE(mixer.Find(music), nullptr);
  EXPECT_FALSE(mixer.Find(music)->stopped);
}

TEST(AudioSystemDefault, TheProcessWideFactoryChoosesTheMixerOfLaterEngines) {
  CountingBackend::starts = 0;
  // Must come before the engine is made, as the factory serves engines created later. That is why
  // this is a plain TEST with its own fixture object inside.
  AudioSystem::SetDefaultBackendFactory([] { return std::make_unique<CountingBackend>(); });
  testing_support::EngineFixture fx;
  auto* s = fx.engine().CreateObject("s")->AddComponent<AudioSource>();
  s->PlayOneShot(AudioClip::Click("tick"));
  EXPECT_EQ(CountingBackend::starts, 1);
  EXPECT_EQ(fx.engine().Service<AudioSystem>().nullBackend(), nullptr);
  // The factory is shared by the whole process. Left in place, it would give later tests the
  // counting mixer, and Mixer() would dereference null.
  AudioSystem::SetDefaultBackendFactory({});
}

TEST(AudioClips, GeneratorsMakeBoundedSoundsOfTheAskedLength) {
  struct Case {
    const char* what;
    std::shared_ptr<AudioClip> clip;
    float seconds;
    // The highest peak allowed. Noise is asked for 2 but expected to stay within 1; triangle and
    // sawtooth name no amplitude and are held to the default of 0.5.
    float amplitude;
    float hz;  // expected pitch (0: not checked)
  } cases[] = {
      {"sine", AudioClip::Tone("sine", 441, 0.2f, Waveform::Sine, 0.5f), 0.2f, 0.5f, 441},
      {"square", AudioClip::Tone("square", 220.5f, 0.1f, Waveform::Square, 0.3f), 0.1f, 0.3f, 220.5f},
      {"triangle", AudioClip::Tone("tri", 100, 0.05f, Waveform::Triangle), 0.05f, 0.5f, 0},
      {"sawtooth", AudioClip::Tone("saw", 100, 0.05f, Waveform::Sawtooth), 0.05f, 0.5f, 0},
      {"noise", AudioClip::Tone("hiss", 100, 0.05f, Waveform::Noise, 2.f), 0.05f, 1.f, 0},
      {"sweep", AudioClip::Sweep("up", 300, 900, 0.1f), 0.1f, 0.5f, 0},
      {"click", AudioClip::Click("click"), 0.03f, 0.6f, 0},
  };
  for (auto& c : cases) {
    ASSERT_TRUE(c.clip) << c.what;
    // Length is rounded to whole samples: 0.2 s gives 8820, and the click's default 0.03 s gives
    // 1323.
    EXPECT_EQ(c.clip->sampleCount(), static_cast<size_t>(std::lround(c.seconds * 44100))) << c.what;
    EXPECT_EQ(c.clip->frequency(), 44100) << c.what;
    EXPECT_NEAR(c.clip->length(), c.seconds, 1e-4) << c.what;
    float peak = 0;
    for (float x : c.clip->samples()) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(peak, c.amplitude + 1e-6f) << c.what;
    // The lower bound rules out silent clips, which would pass the upper bound.
    EXPECT_GT(peak, c.amplitude * 0.3f) << c.what;
    if (c.hz > 0) {
      int crossings = 0;
      const auto& s = c.clip->samples();
      // A sign change counts as one crossing and zero counts as positive. Two crossings a cycle
      // give 2 * 441 * 0.2 = 176.4 for the sine and 44.1 for the square, with 3 allowed either
      // way.
      for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
      EXPECT_NEAR(crossings, 2 * c.hz * c.seconds, 3) << c.what;
    }
  }
  EXPECT_FLOAT_EQ(cases[0].clip->samples().front(), 0) << "tones fade in";
  // The square wave would otherwise end at full amplitude, 0.3, so a last sample near 0 can only
  // come from the fade.
  EXPECT_NEAR(cases[1].clip->samples().back(), 0, 1e-2) << "and out";
}

TEST(AudioClips, NoiseIsSeededByTheNameAndBadParametersGiveNoClip) {
  Log::SetEchoToStderr(false);
  // Two separately generated clips are compared sample by sample, so the noise must depend on the
  // name and not on a running random state.
  EXPECT_EQ(AudioClip::Click("a")->samples(), AudioClip::Click("a")->samples());
  EXPECT_NE(AudioClip::Click("a")->samples(), AudioClip::Click("b")->samples());
  EXPECT_EQ(AudioClip::Tone("zero hz", 0, 1), nullptr);
  EXPECT_EQ(AudioClip::Tone("negative", 440, -1), nullptr);
  EXPECT_EQ(AudioClip::Tone("nan", NAN, 1), nullptr);
  // 1e-6 s at 44100 Hz is about 0.04 of a sample, which rounds to an empty clip.
  EXPECT_EQ(AudioClip::Click("too short", 1e-6f), nullptr);
  // One error for each of the four refused clips above.
  EXPECT_EQ(Log::Count(LogLevel::Error), 4u);
}

}  // namespace
