// Audio: clips, the audio source component, and the mixer behind them.
//
// An AudioClip is a named mono sound (float PCM, 44.1 kHz by default) that the program builds
// itself; the generators below make clicks, blips and tones so the game needs no sound files.
// An AudioSource plays one clip at a time (Play) plus any number of overlapping one-shots
// (PlayOneShot). Playback is kept by the source on the frame clock (unscaled time: the game's
// time scale does not slow sound), so whether a source is playing is deterministic; the mixer
// only renders what the sources tell it.
//
// The mixer is an AudioBackend owned by the engine's AudioSystem service. The default is the
// NullAudioBackend, which plays nothing and records every voice (tests read it). A real mixer is
// plugged in with engine.Service<AudioSystem>().SetBackend(...) or, for every engine made later,
// AudioSystem::SetDefaultBackendFactory(...).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"

namespace eng {

// Shape of a generated sound wave.
enum class Waveform { Sine, Square, Triangle, Sawtooth, Noise };

// A named sound: mono float samples in [-1, 1] at a sample rate. Immutable once made.
class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;  // samples per second of generated clips

  AudioClip(std::string name, std::vector<float> samples, int frequency = kSampleRate);

  const std::string& name() const { return name_; }
  const std::vector<float>& samples() const { return samples_; }
  int frequency() const { return frequency_; }  // samples per second
  int channels() const { return 1; }            // always mono
  size_t sampleCount() const { return samples_.size(); }
  float length() const;  // duration in seconds

  // A steady tone of `hz` lasting `seconds`, with 5 ms fades at both ends so it does not click.
  // Null (with an error line) for a duration or frequency that is not positive.
  static std::shared_ptr<AudioClip> Tone(std::string name, float hz, float seconds, Waveform shape = Waveform::Sine,
                                         float amplitude = 0.5f);
  // A tone whose pitch glides from `fromHz` to `toHz` (a blip when short and rising).
  static std::shared_ptr<AudioClip> Sweep(std::string name, float fromHz, float toHz, float seconds,
                                          Waveform shape = Waveform::Sine, float amplitude = 0.5f);
  // A short noise burst that dies away exponentially: a button click. The noise is seeded by the
  // name, so the same name always gives the same samples.
  static std::shared_ptr<AudioClip> Click(std::string name, float seconds = 0.03f, float amplitude = 0.6f);

 private:
  std::string name_;
  std::vector<float> samples_;
  int frequency_;
};

// Shared handle of a clip; an empty handle is a missing clip.
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Identity of one playing sound inside a backend; 0 means "no voice".
using VoiceId = std::uint32_t;

// What a backend is asked to play.
struct VoiceStart {
  AudioClipPtr clip;  // never empty when passed to a backend
  float volume = 1;   // final gain in [0, 1] (source volume x one-shot scale)
  float pitch = 1;    // playback speed factor; 1 is the clip's own pitch
  bool loop = false;
  float startTime = 0;  // seconds into the clip
  bool paused = false;  // start held
};

// The mixer interface: what a real audio output (SDL2_mixer later) implements. Calls come from
// the main thread only. Ids passed back in are always ones this backend returned; a call on a
// voice that already ended by itself must be harmless.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual VoiceId StartVoice(const VoiceStart& voice) = 0;  // 0 when it could not start
  virtual void StopVoice(VoiceId id) = 0;
  virtual void SetVoicePaused(VoiceId id, bool paused) = 0;
  virtual void SetVoiceVolume(VoiceId id, float volume) = 0;
  virtual void SetVoicePitch(VoiceId id, float pitch) = 0;
};

// A backend for headless runs: plays nothing, remembers every voice and its current settings.
class NullAudioBackend : public AudioBackend {
 public:
  // One voice as the backend last heard of it.
  struct Voice {
    VoiceId id = 0;
    std::string clip;  // the clip's name
    float volume = 0;  // current gain
    float pitch = 1;   // current pitch
    bool loop = false;
    float startTime = 0;
    bool paused = false;
    bool stopped = false;   // stopped by its source (or ended and then stopped)
    float startVolume = 0;  // gain and pitch it was started with
    float startPitch = 1;
  };

  // The mixer interface: each call only updates the record of the voice.
  VoiceId StartVoice(const VoiceStart& voice) override;
  void StopVoice(VoiceId id) override;
  void SetVoicePaused(VoiceId id, bool paused) override;
  void SetVoiceVolume(VoiceId id, float volume) override;
  void SetVoicePitch(VoiceId id, float pitch) override;

  // Beyond this many records the stopped ones are forgotten: the history spans the last few games
  // (a game starts about 700 voices) and its records stay within about 300 KiB however long the
  // process plays.
  static constexpr size_t kHistoryLimit = 2048;

  const std::vector<Voice>& voices() const { return voices_; }  // every voice started, in order
  std::vector<Voice> Active() const;                            // not stopped (paused ones included)
  const Voice* Find(VoiceId id) const;                          // null when unknown
  std::vector<std::string> StartedClips() const;                // clip names in start order
  void ClearHistory() { voices_.clear(); }                      // forget everything so far

 private:
  Voice* Get(VoiceId id);
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
};

class AudioSource;

// The engine's audio service: owns the backend and knows every source that holds voices.
class AudioSystem : public EngineService {
 public:
  explicit AudioSystem(Engine& engine);  // starts with the default backend (see below)
  ~AudioSystem() override;               // sources still around stop calling into it

  // Replaces the mixer; voices already playing move to the new one at their current position.
  // A null backend puts the null backend back.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  NullAudioBackend* nullBackend();  // the backend when it is the recording null one, else null

  // Process-wide: the backend every AudioSystem created from now on starts with (the desktop
  // front-end sets its mixer here before the engine exists). An empty factory means the null one.
  static void SetDefaultBackendFactory(std::function<std::unique_ptr<AudioBackend>()> factory);

 private:
  friend class AudioSource;
  void Register(AudioSource* source);
  void Unregister(AudioSource* source);

  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;  // sources that hold or held voices, until they go
};

// Plays clips on its object. Volume and pitch apply to everything the source is playing,
// one-shots included. Disabling the component or its object, or destroying it, stops it.
class AudioSource : public Component {
 public:
  ~AudioSource() override;  // releases any voice it still holds

  const AudioClipPtr& clip() const { return clip_; }
  void SetClip(AudioClipPtr clip);  // stops the clip in progress (not the one-shots)
  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to [0, 1]
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);  // clamped to [-3, 3]; the speed is its magnitude
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }  // play the clip whenever enabled

  // True while the clip or a one-shot is sounding (paused ones do not count).
  bool isPlaying() const;
  float time() const;  // seconds into the clip (0 when it is not playing)

  void Play();     // the clip from the start (restarts it); missing clip: nothing
  void Stop();     // the clip and every one-shot
  void Pause();    // holds everything where it is
  void UnPause();  // resumes what Pause held
  // Plays clip once over whatever is already playing, at volume x volumeScale. Missing clip: nothing.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1);

  void OnEnable() override;   // plays the clip when playOnAwake
  void OnDisable() override;  // stops everything
  void OnDestroy() override;  // stops everything
  void Update() override;     // advances playback on the unscaled frame time; ends finished voices

 private:
  friend class AudioSystem;
  struct Voice {
    VoiceId id = 0;
    AudioClipPtr clip;
    float position = 0;  // seconds into the clip
    float volumeScale = 1;
    bool loop = false;
    bool paused = false;
    long long startFrame = 0;
  };
  AudioSystem* System();
  void StartVoice(Voice& v);
  void EndVoice(Voice& v);
  void StopAll();
  void MoveVoices(AudioBackend& from, AudioBackend& to);
  float Gain(const Voice& v) const { return volume_ * v.volumeScale; }

  AudioClipPtr clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnAwake_ = true;

  Voice main_;  // the clip, when mainActive_
  bool mainActive_ = false;
  std::vector<Voice> oneShots_;
  AudioSystem* system_ = nullptr;
};

}  // namespace eng
