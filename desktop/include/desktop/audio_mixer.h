// Sound for the window: a software mixer of the engine's voices, played through SDL2_mixer.
// SDL2_mixer owns the device; its chunks have no pitch, so the engine's voices are mixed here and
// handed to it through its music hook.
//
// The engine's AudioSources decide what plays and for how long (on the frame clock); the mixer
// only renders the voices it is told about: each voice reads its mono float clip at its own
// speed (pitch, by linear interpolation between samples), scaled by its volume, and all voices
// are summed into the device's stereo float stream. Volume changes glide over one device block
// so they do not click. A voice that reaches the end of its clip (not looping) falls silent and
// is forgotten; later calls on its id are ignored. A stopped voice fades out over the next block.
#pragma once
#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "desktop/sdl_owned.h"
#include "engine/audio.h"

namespace ringmerge::desktop {

// The mixing core, free of any device: tests drive it directly. Not thread-safe by itself; the
// device locks around every call.
class Mixer {
 public:
  explicit Mixer(int outputRate = 48000) : rate_(outputRate) {}

  eng::VoiceId Start(const eng::VoiceStart& voice);  // 0 for a missing or empty clip
  void Stop(eng::VoiceId id);
  void SetPaused(eng::VoiceId id, bool paused);
  void SetVolume(eng::VoiceId id, float volume);
  void SetPitch(eng::VoiceId id, float pitch);

  // Mixes `frames` frames of interleaved float samples (1 or 2 channels) into out, replacing
  // what was there. A limiter keeps the sum at or under kCeiling: moments that coincide (a
  // launch, a landing and a lost run) never clip.
  void Render(float* out, int frames, int channels);
  static constexpr float kCeiling = 0.8414f;       // -1.5 dBFS
  static constexpr float kLimiterRelease = 0.08f;  // seconds for the gain to come back most of the way

  size_t voiceCount() const { return voices_.size(); }  // voices not yet ended (paused included)
  int outputRate() const { return rate_; }
  void SetOutputRate(int rate) { rate_ = rate > 0 ? rate : 48000; }  // frames per second of Render

 private:
  struct Voice {
    eng::VoiceId id = 0;
    eng::AudioClipPtr clip;
    double position = 0;  // in clip samples
    float volume = 1;     // target gain
    float gain = 1;       // gain reached at the end of the last block
    float pitch = 1;
    bool loop = false;
    bool paused = false;
    bool stopping = false;  // fades out over the next block, then goes
  };
  Voice* Find(eng::VoiceId id);
  void Limit(float* out, int frames, int channels);

  int rate_;
  std::vector<Voice> voices_;
  eng::VoiceId next_ = 1;
  float limiterGain_ = 1;  // the limiter's gain at the end of the last frame
};

// The audio output (SDL2_mixer) and the mixer it pulls from. Shared by the backends handed to
// engines. One at a time: SDL2_mixer has a single output.
class AudioDevice : public std::enable_shared_from_this<AudioDevice> {
 public:
  // Opens the default output (stereo float); null, with the reason in why, when there is none.
  static std::shared_ptr<AudioDevice> Open(std::string* why = nullptr);
  ~AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Runs f on the mixer while the output's callback is held off.
  template <class F>
  auto Locked(F&& f) {
    SDL_LockMutex(lock_.get());
    struct Unlock {
      SDL_mutex* m;
      ~Unlock() { SDL_UnlockMutex(m); }
    } unlock{lock_.get()};
    return f(mixer_);
  }
  // A backend for an engine's AudioSystem that plays through this device.
  std::unique_ptr<eng::AudioBackend> MakeBackend();
  // Seconds of sound the output has asked the mixer for since it opened: the clock of what is
  // heard, which a busy machine may hold back behind the wall clock.
  double Played() const { return static_cast<double>(rendered_.load()) / rate_; }

 private:
  AudioDevice() = default;
  static void Callback(void* self, Uint8* stream, int bytes);

  SdlOwned<SDL_mutex> lock_;  // between the game's thread and the output's
  int channels_ = 2;
  int rate_ = 48000;
  std::atomic<long long> rendered_{0};  // frames rendered by the callback
  Mixer mixer_;
  // The open output, the last member: closing it unhooks the callback (waiting for one in
  // progress) and closes the device before the mixer and the lock the callback uses go.
  struct CloseOutput {
    void operator()(AudioDevice*) const;
  };
  std::unique_ptr<AudioDevice, CloseOutput> output_;
};

}  // namespace ringmerge::desktop
