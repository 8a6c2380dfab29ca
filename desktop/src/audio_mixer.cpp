#include "desktop/audio_mixer.h"
#include "runtime_library.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace ringmerge::desktop {

Mixer::Voice* Mixer::Find(eng::VoiceId id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

eng::VoiceId Mixer::Start(const eng::VoiceStart& start) {
  if (!start.clip || start.clip->sampleCount() == 0) return 0;
  Voice v;
  v.id = next_++;
  if (next_ == 0) next_ = 1;
  v.clip = start.clip;
  v.position = std::max(0.0, static_cast<double>(start.startTime) * start.clip->frequency());
  v.volume = v.gain = std::clamp(start.volume, 0.f, 1.f);
  v.pitch = start.pitch;
  v.loop = start.loop;
  v.paused = start.paused;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::Stop(eng::VoiceId id) {
  // The engine ends a one-shot on its frame clock, which runs ahead of the output by the
  // device's buffer: a short clip stopped at once would never be heard. A stopped voice fades
  // out over the next block instead, which also keeps a real stop from clicking.
  if (Voice* v = Find(id)) {
    v->volume = 0;
    v->stopping = true;
  }
  std::erase_if(voices_, [](const Voice& v) { return v.stopping && v.paused; });
}

void Mixer::SetPaused(eng::VoiceId id, bool paused) {
  if (Voice* v = Find(id); v && !v->stopping) v->paused = paused;
}

void Mixer::SetVolume(eng::VoiceId id, float volume) {
  if (Voice* v = Find(id); v && !v->stopping) v->volume = std::clamp(volume, 0.f, 1.f);
}

void Mixer::SetPitch(eng::VoiceId id, float pitch) {
  if (Voice* v = Find(id)) v->pitch = pitch;
}

void Mixer::Render(float* out, int frames, int channels) {
  if (frames <= 0 || channels <= 0) return;
  std::fill(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.f);
  for (Voice& v : voices_) {
    if (v.paused) continue;
    const std::vector<float>& s = v.clip->samples();
    const double length = static_cast<double>(s.size());
    // Clip samples per output frame: the clip's rate against ours, times the speed.
    const double step = std::fabs(v.pitch) * v.clip->frequency() / rate_;
    const float from = v.gain, to = v.volume;
    for (int f = 0; f < frames; ++f) {
      if (v.position >= length) {
        if (!v.loop || step <= 0) break;
        v.position = std::fmod(v.position, length);
      }
      const size_t i = static_cast<size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(i));
      const float a = s[i];
      const float b = i + 1 < s.size() ? s[i + 1] : (v.loop ? s[0] : 0.f);
      const float gain = from + (to - from) * static_cast<float>(f + 1) / static_cast<float>(frames);
      const float sample = (a + (b - a) * frac) * gain;
      for (int c = 0; c < channels; ++c)
        out[static_cast<size_t>(f) * static_cast<size_t>(channels) + static_cast<size_t>(c)] += sample;
      v.position += step;
    }
    v.gain = to;
  }
  std::erase_if(voices_, [](const Voice& v) {
    return v.stopping || (!v.loop && v.position >= static_cast<double>(v.clip->sampleCount()));
  });
  Limit(out, frames, channels);
}

void Mixer::Limit(float* out, int frames, int channels) {
  // Every channel carries the same mono sum, so one gain serves the frame. The gain drops at once
  // to what keeps the frame under the ceiling and climbs back to 1 with a time constant of
  // kLimiterRelease: a sum that never reaches the ceiling passes untouched.
  const float release = 1.f - std::exp(-1.f / (kLimiterRelease * static_cast<float>(rate_)));
  for (int f = 0; f < frames; ++f) {
    float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(channels);
    float level = 0;
    for (int c = 0; c < channels; ++c) level = std::max(level, std::fabs(frame[c]));
    limiterGain_ += (1.f - limiterGain_) * release;
    if (level * limiterGain_ > kCeiling) limiterGain_ = kCeiling / level;
    if (limiterGain_ < 1.f)
      for (int c = 0; c < channels; ++c) frame[c] = std::clamp(frame[c] * limiterGain_, -kCeiling, kCeiling);
  }
}

namespace {

// Forwards an engine's voice calls to the device's mixer; keeps the device alive.
class DeviceBackend : public eng::AudioBackend {
 public:
  explicit DeviceBackend(std::shared_ptr<AudioDevice> device) : device_(std::move(device)) {}
  eng::VoiceId StartVoice(const eng::VoiceStart& v) override {
    return device_->Locked([&](Mixer& m) { return m.Start(v); });
  }
  void StopVoice(eng::VoiceId id) override {
    device_->Locked([&](Mixer& m) { m.Stop(id); });
  }
  void SetVoicePaused(eng::VoiceId id, bool paused) override {
    device_->Locked([&](Mixer& m) { m.SetPaused(id, paused); });
  }
  void SetVoiceVolume(eng::VoiceId id, float volume) override {
    device_->Locked([&](Mixer& m) { m.SetVolume(id, volume); });
  }
  void SetVoicePitch(eng::VoiceId id, float pitch) override {
    device_->Locked([&](Mixer& m) { m.SetPitch(id, pitch); });
  }

 private:
  std::shared_ptr<AudioDevice> device_;
};

}  // namespace

namespace {

// SDL2_mixer, loaded when the sound device first opens (after the window's first frame): the
// library and the codecs it pulls in stay out of the window's start.
struct MixerLibrary {
  decltype(&Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&Mix_HookMusic) HookMusic = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  std::string error;  // why it is not there; empty when loaded

  static const MixerLibrary& Get() {
    return RuntimeLibrary::Once<MixerLibrary>("libSDL2_mixer-2.0.so.0", "SDL2_mixer");
  }
  void Take(RuntimeLibrary& so) {
    so.Take(OpenAudioDevice, "Mix_OpenAudioDevice", RINGMERGE_LINKED(Mix_OpenAudioDevice));
    so.Take(QuerySpec, "Mix_QuerySpec", RINGMERGE_LINKED(Mix_QuerySpec));
    so.Take(HookMusic, "Mix_HookMusic", RINGMERGE_LINKED(Mix_HookMusic));
    so.Take(CloseAudio, "Mix_CloseAudio", RINGMERGE_LINKED(Mix_CloseAudio));
  }
};

}  // namespace

std::shared_ptr<AudioDevice> AudioDevice::Open(std::string* why) {
  const MixerLibrary& mix = MixerLibrary::Get();
  if (!mix.error.empty()) {
    if (why) *why = mix.error;
    return nullptr;
  }
  std::shared_ptr<AudioDevice> device(new AudioDevice());
  device->lock_.reset(SDL_CreateMutex());
  if (!device->lock_ ||
      mix.OpenAudioDevice(48000, AUDIO_F32SYS, 2, 1024, nullptr, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    if (why) *why = SDL_GetError();  // Mix_GetError is SDL_GetError
    return nullptr;
  }
  device->output_.reset(device.get());
  int rate = 0, channels = 0;
  Uint16 format = 0;
  mix.QuerySpec(&rate, &format, &channels);
  if (format != AUDIO_F32SYS || channels < 1 || channels > 2) {
    if (why) *why = "the output is not a float stream of one or two channels";
    return nullptr;
  }
  device->channels_ = channels;
  device->rate_ = rate > 0 ? rate : 48000;
  device->mixer_.SetOutputRate(rate);
  mix.HookMusic(&AudioDevice::Callback, device.get());
  return device;
}

void AudioDevice::CloseOutput::operator()(AudioDevice*) const {
  const MixerLibrary& mix = MixerLibrary::Get();
  mix.HookMusic(nullptr, nullptr);  // waits for a callback in progress
  mix.CloseAudio();
}

void AudioDevice::Callback(void* self, Uint8* stream, int bytes) {
  auto* d = static_cast<AudioDevice*>(self);
  const int frames = bytes / static_cast<int>(sizeof(float)) / d->channels_;
  d->Locked([&](Mixer& m) { m.Render(reinterpret_cast<float*>(stream), frames, d->channels_); });
  d->rendered_ += frames;
}

std::unique_ptr<eng::AudioBackend> AudioDevice::MakeBackend() {
  return std::make_unique<DeviceBackend>(shared_from_this());
}

}  // namespace ringmerge::desktop
