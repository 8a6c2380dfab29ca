// The audio manager: the mute switch, effects, music cross-fades, and the rising-pitch effect.
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/kvstore.h"
#include "engine/ui.h"
#include "framework/OrvaneCore.h"
#include "framework/Platform/AdMediationService.h"
#include "framework/Systems/AudioSystem/AudioManager.h"
#include "framework/Systems/AudioSystem/ButtonAudioController.h"
#include "framework/Systems/AudioSystem/CustomAudioPitchController.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/UI/TransitionGate.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"
#include "support/test_support.h"

using namespace Orvane;
using eng::AudioClip;
using eng::AudioSource;

namespace {

// A one-second fade takes exactly eight frames of this length; the frame counts in the fade tests
// rest on that.
constexpr float kDt = 0.125f;  // exact binary steps: fade percentages add up exactly

// EngineFixture is a base, not a member, so the engine and its data folder exist before the
// constructor body runs and are still there while the destructor body runs.
struct AudioManagerTest : ::testing::Test, testing_support::EngineFixture {
  eng::AudioClipPtr song = AudioClip::Tone("song", 220, 2);
  eng::AudioClipPtr other = AudioClip::Tone("other", 330, 2);
  eng::AudioClipPtr click = AudioClip::Click("click");
  int announcements = 0;

  AudioManagerTest() {
    eng::KvStore::SetDataDir(dir().string());
    OrvaneCore::CreateManagersBehavioursHolder();
    // Subscribed before Launch, so the announcement made by Initialize is counted too. The event
    // is static and the call-back captures this, so the destructor has to remove it under the same
    // tag or a later test would call into a dead fixture.
    AudioManager::OnAudioStateChange.AddTagged<AudioManagerTest>(this, nullptr, [this] { ++announcements; });
  }
  ~AudioManagerTest() override {
    AudioManager::OnAudioStateChange.RemoveTagged<AudioManagerTest>(this, nullptr);
    eng::KvStore::CloseDefault();
  }
  // Left to the tests instead of the constructor, because some of them must save a mute switch
  // first for Initialize to read.
  void Launch() {
    AudioManager::Initialize();
    Frames(1, kDt);  // a frame has a frame time: fades read it
  }
  // Valid only after Initialize. The behaviour is looked up on each call, so in tests that launch
  // again under a second engine, Music(i) means a source of the latest launch.
  AudioManagerBehaviour& Behaviour() { return *AudioManager::Behaviour(); }
  // A button named "Play" on a canvas of its own.
  eng::Button* NewButton() {
    auto* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    return eng::NewUiObject(engine(), "Play", canvas)->gameObject().AddComponent<eng::Button>();
  }
  AudioSource& Music(int i) { return *Behaviour().MusicAudioSource(i); }
  // Needs the audio system to run on its null backend; the pointer is dereferenced without a
  // check.
  eng::NullAudioBackend& Mixer() { return *engine().Service<eng::AudioSystem>().nullBackend(); }
  // The mixer's view of the voice a source started last.
  const eng::NullAudioBackend::Voice* LastVoiceOf(const std::string& clip) {
    // The loop has no early exit, so the last match wins when a clip was started more than once.
    // The result is null if the clip never started, and callers dereference it directly.
    const eng::NullAudioBackend::Voice* found = nullptr;
    for (auto& v : Mixer().voices())
      if (v.clip == clip) found = &v;
    return found;
  }
};

TEST_F(AudioManagerTest, AFreshInstallStartsUnmutedWithBothMusicSourcesAtTheDefaultVolume) {
  Launch();
  eng::Object* behaviour = engine().Find("Systems Managers Behaviours")->Find("Audio Manager Behaviour");
  ASSERT_NE(behaviour, nullptr);
  EXPECT_NE(behaviour->GetComponent<AudioSource>(), nullptr) << "the behaviour comes with its own source";
  eng::Object* music = behaviour->Find("Music Audio Sources");
  ASSERT_NE(music, nullptr);
  for (int i = 0; i < 2; ++i) {
    // Object names count from 1 and indices from 0: "Music Audio Source 1" is Music(0).
    eng::Object* o = music->Find("Music Audio Source " + std::to_string(i + 1));
    ASSERT_NE(o, nullptr) << i;
    auto* s = o->GetComponent<AudioSource>();
    EXPECT_EQ(s, &Music(i));
    EXPECT_FLOAT_EQ(s->volume(), 0.25f);
    EXPECT_TRUE(s->loop());
    EXPECT_FALSE(s->playOnAwake());
  }
  EXPECT_FALSE(AudioManager::IsMuted());
  EXPECT_TRUE(SaveManager::Exists(OrvaneSaveKeys::IsMuted));
  // The fallback passed to Load is the opposite of the expected value, so false can only come from
  // the store.
  EXPECT_FALSE(SaveManager::Load(OrvaneSaveKeys::IsMuted, true)) << "saved as false at the first launch";
  EXPECT_EQ(announcements, 1);
}

TEST_F(AudioManagerTest, EveryWriteOfTheSwitchAnnouncesAppliesAndSaves) {
  SaveManager::Save(OrvaneSaveKeys::IsMuted, true);
  Launch();
  struct Step {
    const char* what;
    void (*write)();
    bool muted;
    // Expected volume of both music sources: 0.25 is the default, 0 is muted.
    float volume;
  } steps[] = {
      {"the saved switch at launch", nullptr, true, 0},
      {"un-mute", &AudioManager::UnMute, false, 0.25f},
      {"un-mute again", &AudioManager::UnMute, false, 0.25f},
      {"mute", &AudioManager::Mute, true, 0},
  };
  int expectedAnnouncements = 0;
  for (auto& s : steps) {
    // The first row has no write: Launch has already announced once, so the count expected there
    // is 1. The repeated un-mute must still raise it, from 2 to 3, although the value stays the
    // same.
    if (s.write) s.write();
    ++expectedAnnouncements;
    EXPECT_EQ(announcements, expectedAnnouncements) << s.what;
    EXPECT_EQ(AudioManager::IsMuted(), s.muted) << s.what;
    // The fallback is the negated expectation, so a missing key fails the check in either state.
    EXPECT_EQ(SaveManager::Load(OrvaneSaveKeys::IsMuted, !s.muted), s.muted) << s.what;
    EXPECT_FLOAT_EQ(Music(0).volume(), s.volume) << s.what;
    EXPECT_FLOAT_EQ(Music(1).volume(), s.volume) << s.what;
  }
}

TEST_F(AudioManagerTest, MusicStartedWhileMutedStaysSilentUntilUnmuted) {
  Launch();
  AudioManager::Mute();
  AudioManager::PlayMusic(song, 1);
  // 20 frames are 2.5 s, against a fade of 1 s.
  Frames(20, kDt);  // well past the fade
  // PlayMusic switches to the other source before starting a track. The active index begins at 0,
  // so the first track lands on source 1 and the second on source 0.
  AudioSource& track = Music(1);
  // A track started while muted does run, only at volume 0. This differs from muting a track that
  // is already playing, which pauses it.
  EXPECT_TRUE(track.isPlaying());
  EXPECT_FLOAT_EQ(track.volume(), 0);
  EXPECT_FLOAT_EQ(LastVoiceOf("song")->volume, 0);
  AudioManager::UnMute();
  EXPECT_FLOAT_EQ(Music(0).volume(), 0.25f);
  EXPECT_FLOAT_EQ(track.volume(), 0.25f);
  EXPECT_FLOAT_EQ(LastVoiceOf("song")->volume, 0.25f);
}

TEST_F(AudioManagerTest, MutingPausesTheCurrentTrackAndUnmutingResumesIt) {
  Launch();
  AudioManager::PlayMusic(song, 0);
  Frames(2, kDt);
  AudioManager::Mute();
  EXPECT_FALSE(Music(1).isPlaying());
  EXPECT_TRUE(LastVoiceOf("song")->paused);
  // Sampled after the mute; the position must be the same three frames later, which shows a real
  // pause and not just silence.
  const float at = Music(1).time();
  Frames(3, kDt);
  EXPECT_FLOAT_EQ(Music(1).time(), at);
  AudioManager::UnMute();
  EXPECT_TRUE(Music(1).isPlaying());
  EXPECT_FALSE(LastVoiceOf("song")->paused);
}

TEST_F(AudioManagerTest, AFadeOfZeroJumpsAtOnceAndStopsTheOldTrackAtTheNextFrame) {
  for (float timeScale : {1.f, 0.f}) {  // at time scale 0 as well: a zero fade needs no time
    SCOPED_TRACE(timeScale);
    // Shadows nothing but replaces the launch: the fixture's own engine is never launched here,
    // and each round gets a new engine, data folder and manager.
    testing_support::EngineFixture fresh;  // a launch of its own
    eng::KvStore::SetDataDir(fresh.dir().string());
    OrvaneCore::CreateManagersBehavioursHolder();
    AudioManager::Initialize();
    fresh.Frames(1, kDt);
    AudioManager::PlayMusic(song, 0);
    fresh.engine().time().timeScale = timeScale;
    fresh.Frames(1, kDt);  // this frame's time is what the fade's first step reads
    AudioManager::PlayMusic(other, 0);
    // Song went to source 1, so the second track brings the index back to 0. No frame has run
    // since PlayMusic: the volumes below were set inside that call.
    EXPECT_EQ(Behaviour().ActiveMusicSourceIndex(), 0);
    EXPECT_EQ(Music(0).clip(), other);
    EXPECT_FLOAT_EQ(Music(0).volume(), 0.25f);
    EXPECT_FLOAT_EQ(Music(1).volume(), 0);
    EXPECT_TRUE(Music(1).isPlaying()) << "the old track stops one frame later";
    fresh.Frames(1, kDt);
    EXPECT_FALSE(Music(1).isPlaying());
    EXPECT_TRUE(Music(0).isPlaying());
    // Closes the store of this round's folder before the next round points it at another one.
    eng::KvStore::CloseDefault();
  }
}

TEST_F(AudioManagerTest, ACrossFadeMovesLinearlyOnScaledTimeAndStandsStillAtTimeScaleZero) {
  Launch();
  AudioManager::PlayMusic(song, 0);
  Frames(1, kDt);
  AudioManager::PlayMusic(other, 1);  // eight frames of kDt; the first step runs at once
  // Each row runs its frames, then checks the share of the fade that is done. PlayMusic made the
  // first step, so zero frames already give 0.125. The unscaled rows add 1 + 2 + 1 + 3 = 7 steps,
  // which completes 8 * 0.125 = 1; the ten frames at scale 0 add nothing.
  struct Step {
    int frames;
    float timeScale;
    float incoming;
  } steps[] = {
      {0, 1, 0.125f}, {1, 1, 0.25f}, {2, 1, 0.5f},  //
      {10, 0, 0.5f},                                // an ad on screen: the fade waits
      {1, 1, 0.625f}, {3, 1, 1},
  };
  for (auto& s : steps) {
    engine().time().timeScale = s.timeScale;
    Frames(s.frames, kDt);
    EXPECT_FLOAT_EQ(Music(0).volume(), 0.25f * s.incoming) << s.frames << " at " << s.timeScale;
    EXPECT_FLOAT_EQ(Music(1).volume(), 0.25f * (1 - s.incoming)) << s.frames << " at " << s.timeScale;
    // Holds even in the last row, where the outgoing volume has reached 0: the stop comes in the
    // frame after the final step.
    EXPECT_TRUE(Music(1).isPlaying());
  }
  Frames(1, kDt);
  EXPECT_FALSE(Music(1).isPlaying());
  EXPECT_EQ(Mixer().StartedClips(), (std::vector<std::string>{"song", "other"})) << "each track starts once";
}

TEST_F(AudioManagerTest, TheSwitchWrittenDuringAFadeHoldsToItsEnd) {
  struct Case {
    const char* what;
    bool mutedAtStart;
    bool mutedMidway;
    float finalVolume;
  } cases[] = {
      {"muted midway: both tracks fall silent", false, true, 0},
      {"un-muted midway: the new track reaches the default volume", true, false, 0.25f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::EngineFixture fresh;
    eng::KvStore::SetDataDir(fresh.dir().string());
    // Saved before Initialize, which reads the switch at launch.
    SaveManager::Save(OrvaneSaveKeys::IsMuted, c.mutedAtStart);
    OrvaneCore::CreateManagersBehavioursHolder();
    AudioManager::Initialize();
    fresh.Frames(1, kDt);
    AudioManager::PlayMusic(song, 0);
    fresh.Frames(1, kDt);
    AudioManager::PlayMusic(other, 1);
    // With the step made inside PlayMusic this is four of eight steps, so the switch is written at
    // half fade.
    fresh.Frames(3, kDt);
    c.mutedMidway ? AudioManager::Mute() : AudioManager::UnMute();
    // These four frames finish the fade. A step that ignored the switch would write a volume above
    // 0 to the outgoing track again, so it is checked after each frame and not only at the end.
    for (int f = 0; f < 4; ++f) {
      fresh.Frames(1, kDt);
      if (c.mutedMidway) {
        EXPECT_FLOAT_EQ(Music(1).volume(), 0) << "the outgoing track stays silent, frame " << f;
      }
    }
    // The first of these frames stops the old track.
    fresh.Frames(2, kDt);
    EXPECT_FLOAT_EQ(Music(0).volume(), c.finalVolume);
    EXPECT_FALSE(Music(1).isPlaying());
    eng::KvStore::CloseDefault();
  }
}

TEST_F(AudioManagerTest, EffectsPlayOnTheOwnSourceUnlessMutedOrMissing) {
  Launch();
  AudioManager::PlaySfx(click, 0.7f);
  AudioManager::PlaySfx(click);
  ASSERT_EQ(Mixer().Active().size(), 2u) << "effects overlap";
  EXPECT_FLOAT_EQ(Mixer().Active()[0].startVolume, 0.7f);
  EXPECT_FLOAT_EQ(Mixer().Active()[1].startVolume, 1.0f);
  EXPECT_TRUE(Behaviour().ThisAudioSource()->isPlaying());
  AudioManager::Mute();
  EXPECT_EQ(Mixer().Active().size(), 2u) << "muting does not cut an effect already playing";
  AudioManager::PlaySfx(click, 1);
  AudioManager::UnMute();
  AudioManager::PlaySfx(nullptr, 1);
  AudioManager::PlayMusic(nullptr, 1);
  // Still the two voices from the start: neither the muted effect nor the null clips started one.
  EXPECT_EQ(Mixer().voices().size(), 2u);
  EXPECT_EQ(Behaviour().ActiveMusicSourceIndex(), 0) << "a missing track changes nothing";
  EXPECT_EQ(eng::Log::Lines().size(), 0u) << "missing clips are ignored silently";
}

TEST_F(AudioManagerTest, AButtonClicksAtFullVolumeWhileUnmutedAndStopsWithItsController) {
  Launch();
  auto* button = NewButton();
  eng::Object& obj = button->gameObject();
  auto* sound = obj.AddComponent<ButtonAudioController>();
  sound->SetAudioClip(click);
  EXPECT_EQ(sound->ThisButton(), button);
  button->Click();
  ASSERT_EQ(Mixer().voices().size(), 1u);
  EXPECT_EQ(Mixer().voices()[0].clip, "click");
  EXPECT_FLOAT_EQ(Mixer().voices()[0].startVolume, 1);
  AudioManager::Mute();
  button->Click();
  EXPECT_EQ(Mixer().voices().size(), 1u) << "muted: no click";
  // Un-muted again before the controller goes, so the silence checked below cannot be put down to
  // the switch.
  AudioManager::UnMute();
  eng::Destroy(sound);
  // Destruction is completed by a frame, so one has to run before the next click.
  Frames(1, kDt);
  button->Click();
  EXPECT_EQ(Mixer().voices().size(), 1u) << "a destroyed controller is no longer called";

  eng::Log::Clear();
  // The error comes from adding the component; no frame or click is needed.
  engine().CreateObject("No Button")->AddComponent<ButtonAudioController>();
  EXPECT_TRUE(eng::Log::Contains("has no button", eng::LogLevel::Error));
}

TEST_F(AudioManagerTest, PauseAndResumeTouchOnlyTheCurrentTrack) {
  Launch();
  AudioManager::PlayMusic(song, 0);
  Frames(1, kDt);
  AudioManager::PlayMusic(other, 1);  // both tracks sound during the fade
  AudioManager::PauseMusic();
  EXPECT_FALSE(Music(0).isPlaying());
  EXPECT_TRUE(Music(1).isPlaying());
  AudioManager::ResumeMusic();
  EXPECT_TRUE(Music(0).isPlaying());
}

// Uses the engine fixture alone, so Initialize is never called. The seven calls must log one error
// each, including IsMuted, which then answers false.
TEST(AudioManagerBeforeLaunch, EveryOperationIsLoggedAndIgnored) {
  testing_support::EngineFixture fx;
  auto clip = AudioClip::Click("c");
  EXPECT_FALSE(AudioManager::IsMuted());
  AudioManager::Mute();
  AudioManager::UnMute();
  AudioManager::PlaySfx(clip, 1);
  AudioManager::PlayMusic(clip, 1);
  AudioManager::PauseMusic();
  AudioManager::ResumeMusic();
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 7u);
  EXPECT_TRUE(eng::Log::Contains("AudioManager.PlayMusic called before", eng::LogLevel::Error));
}

// --- rising pitch ---

struct PitchTest : AudioManagerTest {
  CustomAudioPitchController* pitch = nullptr;
  AudioSource* source = nullptr;
  // Launch runs its frame before the component exists, so the controller's first frame is still
  // ahead when a test body begins, and the fields set here are in place by then.
  PitchTest() {
    Launch();
    eng::Object* o = engine().CreateObject("Combo");
    source = o->AddComponent<AudioSource>();
    pitch = o->AddComponent<CustomAudioPitchController>();
    pitch->audioSource = source;
    pitch->audioClip = click;
    pitch->volume = 0.8f;
    pitch->startPitch = 1.0f;
    pitch->minPitch = 0.5f;
    pitch->maxPitch = 1.15f;
    pitch->pitchIncrementStep = 0.1f;
  }
  std::vector<float> PlayedPitches() {
    std::vector<float> out;
    for (auto& v : Mixer().voices()) out.push_back(v.startPitch);
    return out;
  }
};

TEST_F(PitchTest, EachPlayRaisesThePitchOneStepUpToTheMaximum) {
  Frames(1, kDt);
  for (int i = 0; i < 4; ++i) pitch->PlayEffect();
  // A play uses the current pitch and raises it afterwards: 1.0, then 1.1, then 1.2 cut to the
  // maximum 1.15, where it stays. No frame runs between the plays, so nothing sinks in between.
  const std::vector<float> expected = {1.0f, 1.1f, 1.15f, 1.15f};
  ASSERT_EQ(PlayedPitches().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(PlayedPitches()[i], expected[i], 1e-6) << i;
  EXPECT_FLOAT_EQ(Mixer().voices()[0].startVolume, 0.8f);
  EXPECT_FLOAT_EQ(pitch->CurrentPitch(), 1.15f);
}

TEST_F(PitchTest, WhileMutedNothingPlaysButThePitchStillClimbs) {
  Frames(1, kDt);
  AudioManager::Mute();
  pitch->PlayEffect();
  pitch->PlayEffect();
  EXPECT_TRUE(Mixer().voices().empty());
  EXPECT_NEAR(pitch->CurrentPitch(), 1.15f, 1e-6);
  // The source holds the pitch of the second play, 1.1, while CurrentPitch is already the one for
  // the next play, capped at 1.15.
  EXPECT_NEAR(source->pitch(), 1.1f, 1e-6) << "the source still takes the pitch of each play";
}

TEST_F(PitchTest, ThePitchSinksBackAtItsSpeedToTheMinimum) {
  pitch->pitchDecrementSpeed = 0.5f;
  pitch->PlayEffect();  // before the first frame: the climb begins at the start pitch
  EXPECT_NEAR(PlayedPitches().at(0), 1.0f, 1e-6);
  Frames(1, kDt);  // the first frame keeps the climb and lets it sink one frame's worth
  // One play raises 1.0 to 1.1; one frame then takes off 0.5 * 0.125 = 0.0625, leaving 1.0375.
  EXPECT_NEAR(pitch->CurrentPitch(), 1.1f - 0.0625f, 1e-6);
  // 40 frames would sink it by 2.5, far more than the 0.5375 left, so the result shows the stop at
  // minPitch, which lies below startPitch.
  Frames(40, kDt);
  EXPECT_FLOAT_EQ(pitch->CurrentPitch(), 0.5f);
}

TEST_F(PitchTest, AMissingSourceIsAnErrorAndAMissingClipIsNot) {
  Frames(1, kDt);
  pitch->audioClip = nullptr;
  pitch->PlayEffect();
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u);
  pitch->audioSource = nullptr;
  pitch->PlayEffect();
  EXPECT_TRUE(eng::Log::Contains("has no audio source", eng::LogLevel::Error));
  // Both failed plays still climbed: 1.0 to 1.1 without a clip, then to the cap of 1.15 without a
  // source. One climb alone would leave 1.1.
  EXPECT_NEAR(pitch->CurrentPitch(), 1.15f, 1e-6);
}

}  // namespace

namespace {

// The simulated ad SDK holds the game's music while its card shows, as a phone's does, and
// gives it back where it was; music that was not playing (muted) stays as it was.
TEST_F(AudioManagerTest, AFullScreenAdPausesTheMusicUntilItCloses) {
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "playing");
    Launch();
    AudioManager::UnMute();
    AudioManager::PlayMusic(song, 0);
    Frames(2, kDt);
    if (muted) AudioManager::Mute();  // pauses the track
    Platform::SimulatedAdMediation ads;
    ads.SetSettings({0.f, 0.f, 1.f, 1.f, 0.f});  // ready and loaded at once, on screen for 1 s
    ads.InitializeSdk();
    Frames(1, kDt);
    ads.LoadInterstitial("u");
    Frames(1, kDt);
    ASSERT_TRUE(ads.IsInterstitialReady("u"));
    // The active index is read, not assumed, since both rounds launch the manager within the same
    // engine.
    const eng::AudioSource& music = Music(Behaviour().ActiveMusicSourceIndex());
    ads.ShowInterstitial("u");
    Frames(1, kDt);
    ASSERT_TRUE(ads.IsAdOnScreen());
    EXPECT_FALSE(music.isPlaying()) << "held under the card";
    const float at = music.time();
    Frames(4, kDt);
    EXPECT_FLOAT_EQ(music.time(), at) << "it does not run on under the card";
    // With the frames above, eleven have run since the ad was shown, 1.375 s against its 1 s; the
    // position check came after five, at 0.625 s, with the card still up.
    Frames(6, kDt);
    ASSERT_FALSE(ads.IsAdOnScreen());
    // In the muted round the track was already paused before the ad, so closing the ad must not
    // start it.
    EXPECT_EQ(music.isPlaying(), !muted) << "given back as it was";
  }
}

}  // namespace

namespace {

// A second press that the button's transition ignores does nothing, and is not heard either.
TEST_F(AudioManagerTest, APressThatATransitionIgnoresMakesNoClick) {
  Launch();
  auto* button = NewButton();
  eng::Object& obj = button->gameObject();
  TransitionGate gate;
  int started = 0;
  // The handler that owns the transition is there before the click sound's component.
  button->onClick.AddTagged(&gate, &gate, [&] { started += gate.Begin(); });
  // Its handler runs after the gate's, so on the first press the transition has already begun when
  // the click sound is decided. That press must still be heard, which means an open transition
  // alone is no reason for silence.
  obj.AddComponent<ButtonAudioController>()->SetAudioClip(click);
  auto clicks = [&] {
    size_t n = 0;
    // Adds 1 for a matching voice and 0 otherwise.
    for (auto& v : Mixer().voices()) n += v.clip == "click";
    return n;
  };
  button->Click();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(clicks(), 1u) << "the press that starts the transition";
  button->Click();
  EXPECT_EQ(started, 1);
  EXPECT_EQ(clicks(), 1u) << "ignored, silent";
  gate.End();
  button->Click();
  EXPECT_EQ(clicks(), 2u) << "heard again once the transition is over";
}

}  // namespace
