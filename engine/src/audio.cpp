/*
 * Builds sound clips in code, keeps a log-only backend that plays nothing, and tracks every
 * playing sound of a source as a voice. A source finds the audio system when it first starts a
 * voice and registers there, so that swapping the backend can restart its live voices on the new
 * one. The backend makes the sound, but the source itself counts each voice's position once a
 * frame and decides when it has ended. The raw pointers between system and sources are cleared
 * from whichever side is destroyed first.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Clips and generators
// ---------------------------------------------------------------------------------------------

AudioClip::AudioClip(std::string name, std::vector<float> samples, int frequency)
    : name_(std::move(name)), samples_(std::move(samples)), frequency_(frequency > 0 ? frequency : kSampleRate) {}

// The constructor replaces a frequency of zero or less by kSampleRate, so this never divides by
// zero. 22050 samples at 44100 give 0.5 seconds.
float AudioClip::length() const { return static_cast<float>(samples_.size()) / static_cast<float>(frequency_); }

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Small deterministic noise source, seeded from a clip name (FNV-1a), independent of eng::Random
// so that making sounds never shifts the game's random sequence.
class Noise {
 public:
  explicit Noise(const std::string& seedText) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : seedText) h = (h ^ c) * 1099511628211ull;
    // Setting the lowest bit keeps the state from being zero, a value the shifts in Next() could
    // never leave.
    state_ = h | 1;
  }
  float Next() {  // uniform in [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    // The shift leaves 53 bits and the divisor is 2^52, so the quotient runs from 0 to just under
    // 2 before 1 is taken off.
    return static_cast<float>(static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0);
  }

 private:
  uint64_t state_;
};

float Wave(Waveform shape, double phase, Noise& noise) {  // phase in [0, 1)
  switch (shape) {
    case Waveform::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
    case Waveform::Square: return phase < 0.5 ? 1.f : -1.f;
    // Rises from -1 at phase 0 to 1 at phase 0.5, then falls back; phases 0.25 and 0.75 both give
    // 0.
    case Waveform::Triangle: return static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
    case Waveform::Sawtooth: return static_cast<float>(2 * phase - 1);
    case Waveform::Noise: return noise.Next();
  }
  return 0;
}

size_t SampleCount(float seconds) {
  return static_cast<size_t>(std::lround(static_cast<double>(seconds) * AudioClip::kSampleRate));
}

// Linear fade-in and fade-out of up to 5 ms (a quarter of the clip when it is shorter).
void ApplyEdgeFades(std::vector<float>& s) {
  // The quarter limit keeps the two ramps from overlapping. With 8 samples fade is 2, so the gains
  // from each end inwards are 0 and 0.5; below 4 samples fade is 0 and the clip stays as it is.
  const size_t fade = std::min<size_t>(AudioClip::kSampleRate / 200, s.size() / 4);
  for (size_t i = 0; i < fade; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(fade);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
}

bool ValidGenerator(const std::string& name, float fromHz, float toHz, float seconds) {
  // The finite checks come first so that SampleCount never rounds a NaN or an infinity. Its own
  // test then rejects durations so short that they round to no samples at all.
  if (std::isfinite(seconds) && seconds > 0 && std::isfinite(fromHz) && fromHz > 0 && std::isfinite(toHz) && toHz > 0 &&
      SampleCount(seconds) > 0)
    return true;
  Log::Error("Audio clip '" + name + "' not generated: frequency and duration must be positive");
  return false;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float hz, float seconds, Waveform shape, float amplitude) {
  return Sweep(std::move(name), hz, hz, seconds, shape, amplitude);
}

std::shared_ptr<AudioClip> AudioClip::Sweep(std::string name, float fromHz, float toHz, float seconds, Waveform shape,
                                            float amplitude) {
  if (!ValidGenerator(name, fromHz, toHz, seconds)) return nullptr;
  const float amp = mathf::Clamp01(amplitude);
  const size_t n = SampleCount(seconds);
  std::vector<float> s(n);
  // The seed is the clip name, so the same name and arguments give the same samples again. It must
  // be read here, before the name is moved into the clip.
  Noise noise(name);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    s[i] = amp * Wave(shape, phase, noise);
    // Runs from 0 at the first sample to 1 at the last, so a sweep from 440 to 880 Hz passes 660
    // Hz halfway. A single sample would divide by zero, hence the test.
    const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    const double hz = fromHz + (toHz - fromHz) * t;
    // The phase is summed step by step, not computed from i, so that the wave stays continuous
    // while its frequency changes.
    phase += hz / kSampleRate;
    // Wraps back into [0, 1), the range Wave() expects, also when one step spans more than a whole
    // cycle.
    phase -= std::floor(phase);
  }
  ApplyEdgeFades(s);
  return std::make_shared<AudioClip>(std::move(name), std::move(s));
}

std::shared_ptr<AudioClip> AudioClip::Click(std::string name, float seconds, float amplitude) {
  if (!ValidGenerator(name, 1, 1, seconds)) return nullptr;
  const float amp = mathf::Clamp01(amplitude);
  const size_t n = SampleCount(seconds);
  std::vector<float> s(n);
  Noise noise(name);
  // The exponent falls from 0 to almost -5, which leaves about 0.0067 of the level. No edge fade
  // is applied, so the click keeps its sharp start.
  const double decay = 5.0 / static_cast<double>(n);  // about -43 dB by the end
  for (size_t i = 0; i < n; ++i)
    s[i] = amp * noise.Next() * static_cast<float>(std::exp(-decay * static_cast<double>(i)));
  return std::make_shared<AudioClip>(std::move(name), std::move(s));
}

// ---------------------------------------------------------------------------------------------
// Null backend
// ---------------------------------------------------------------------------------------------

VoiceId NullAudioBackend::StartVoice(const VoiceStart& v) {
  // Only stopped voices are forgotten, so the list can grow past the limit while more voices than
  // that are live. Forgotten voices also vanish from StartedClips(), and Find() gives null for
  // their ids.
  if (voices_.size() >= kHistoryLimit) std::erase_if(voices_, [](const Voice& r) { return r.stopped; });
  Voice rec;
  rec.id = next_++;
  rec.clip = v.clip ? v.clip->name() : std::string();
  rec.volume = rec.startVolume = v.volume;
  rec.pitch = rec.startPitch = v.pitch;
  rec.loop = v.loop;
  rec.startTime = v.startTime;
  rec.paused = v.paused;
  voices_.push_back(rec);
  return rec.id;
}

NullAudioBackend::Voice* NullAudioBackend::Get(VoiceId id) {
  return const_cast<Voice*>(static_cast<const NullAudioBackend*>(this)->Find(id));
}

void NullAudioBackend::StopVoice(VoiceId id) {
  if (auto* v = Get(id)) v->stopped = true;
}
void NullAudioBackend::SetVoicePaused(VoiceId id, bool paused) {
  if (auto* v = Get(id)) v->paused = paused;
}
void NullAudioBackend::SetVoiceVolume(VoiceId id, float volume) {
  if (auto* v = Get(id)) v->volume = volume;
}
void NullAudioBackend::SetVoicePitch(VoiceId id, float pitch) {
  if (auto* v = Get(id)) v->pitch = pitch;
}

std::vector<NullAudioBackend::Voice> NullAudioBackend::Active() const {
  std::vector<Voice> out;
  for (auto& v : voices_)
    if (!v.stopped) out.push_back(v);
  return out;
}

// The pointer refers into voices_, so it holds only until the next StartVoice(), which may move or
// erase records.
const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) const {
  // The records are in the order of their ids (given in turn, and forgetting keeps the order).
  auto it = std::lower_bound(voices_.begin(), voices_.end(), id, [](const Voice& v, VoiceId x) { return v.id < x; });
  return it != voices_.end() && it->id == id ? &*it : nullptr;
}

std::vector<std::string> NullAudioBackend::StartedClips() const {
  std::vector<std::string> out;
  for (auto& v : voices_) out.push_back(v.clip);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Audio system
// ---------------------------------------------------------------------------------------------

namespace {
// Being a static inside the function, the factory is constructed at first use and can be set
// before any audio system exists.
std::function<std::unique_ptr<AudioBackend>()>& DefaultFactory() {
  static std::function<std::unique_ptr<AudioBackend>()> f;
  return f;
}
// Falls back to the null backend when no factory is set or when the factory returns null, so
// backend_ starts out non-null.
std::unique_ptr<AudioBackend> MakeDefaultBackend() {
  if (auto& f = DefaultFactory())
    if (auto b = f()) return b;
  return std::make_unique<NullAudioBackend>();
}
}  // namespace

AudioSystem::AudioSystem(Engine& /*engine*/) : backend_(MakeDefaultBackend()) {}

AudioSystem::~AudioSystem() {
  for (auto* s : sources_) s->system_ = nullptr;  // anything left over must not call back in
}

void AudioSystem::SetDefaultBackendFactory(std::function<std::unique_ptr<AudioBackend>()> factory) {
  DefaultFactory() = std::move(factory);
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<NullAudioBackend>();
  // Voices move while both backends are alive: each one is stopped on the old backend before its
  // id is replaced by one from the new.
  for (auto* s : sources_) s->MoveVoices(*backend_, *backend);
  backend_ = std::move(backend);
}

NullAudioBackend* AudioSystem::nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

void AudioSystem::Register(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}
void AudioSystem::Unregister(AudioSource* s) { std::erase(sources_, s); }

// ---------------------------------------------------------------------------------------------
// Audio source
// ---------------------------------------------------------------------------------------------

AudioSource::~AudioSource() {
  // Must run before the source unregisters, as the voices are stopped through system_. If the
  // audio system went first, system_ is null and both steps do nothing.
  StopAll();
  if (system_) system_->Unregister(this);
}

// Looks the service up once and keeps it. Until then system_ is null, which the setters take to
// mean that no voice needs telling.
AudioSystem* AudioSource::System() {
  if (!system_) {
    system_ = &engine().Service<AudioSystem>();
    system_->Register(this);
  }
  return system_;
}

// Position and paused state are passed on as they stand, so a restarted voice carries on where it
// was. The frame is noted so that Update() does not advance the voice in the frame it starts.
void AudioSource::StartVoice(Voice& v) {
  VoiceStart s;
  s.clip = v.clip;
  s.volume = Gain(v);
  s.pitch = pitch_;
  s.loop = v.loop;
  s.startTime = v.position;
  s.paused = v.paused;
  v.id = System()->backend().StartVoice(s);
  v.startFrame = engine().time().frameCount;
}

void AudioSource::EndVoice(Voice& v) {
  if (v.id && system_) system_->backend().StopVoice(v.id);
  // An id of 0 means the backend has no voice for this one, so ending it twice is harmless.
  v.id = 0;
}

void AudioSource::StopAll() {
  if (mainActive_) EndVoice(main_);
  mainActive_ = false;
  for (auto& v : oneShots_) EndVoice(v);
  oneShots_.clear();
}

void AudioSource::MoveVoices(AudioBackend& from, AudioBackend& to) {
  auto move = [&](Voice& v) {
    if (v.id) from.StopVoice(v.id);
    // Does not go through StartVoice(), which would reach the old backend, still the current one
    // during the swap. The start frame is left alone, so the position keeps counting without a
    // gap.
    VoiceStart s{v.clip, Gain(v), pitch_, v.loop, v.position, v.paused};
    v.id = to.StartVoice(s);
  };
  if (mainActive_) move(main_);
  for (auto& v : oneShots_) move(v);
}

// A different clip ends the main voice and does not start the new one. One-shots play on, since
// each holds its own clip.
void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  if (mainActive_) EndVoice(main_);
  mainActive_ = false;
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  // A NaN or infinite volume becomes silence, as clamping alone would not deal with NaN.
  volume_ = std::isfinite(volume) ? mathf::Clamp01(volume) : 0.f;
  if (!system_) return;
  auto& b = system_->backend();
  if (mainActive_ && main_.id) b.SetVoiceVolume(main_.id, Gain(main_));
  for (auto& v : oneShots_)
    if (v.id) b.SetVoiceVolume(v.id, Gain(v));
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = std::isfinite(pitch) ? mathf::Clamp(pitch, -3.f, 3.f) : 1.f;
  if (!system_) return;
  auto& b = system_->backend();
  if (mainActive_ && main_.id) b.SetVoicePitch(main_.id, pitch_);
  for (auto& v : oneShots_)
    if (v.id) b.SetVoicePitch(v.id, pitch_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  main_.loop = loop;
  if (mainActive_ && system_) {  // the backend learns the new loop setting by a restart in place
    EndVoice(main_);
    StartVoice(main_);
  }
}

bool AudioSource::isPlaying() const {
  if (mainActive_ && !main_.paused) return true;
  for (auto& v : oneShots_)
    if (!v.paused) return true;
  return false;
}

float AudioSource::time() const { return mainActive_ ? main_.position : 0.f; }

void AudioSource::Play() {
  // Turning away empty clips here and in PlayOneShot() means that a started voice has a clip with
  // at least one sample, which Update() relies on.
  if (!clip_ || clip_->sampleCount() == 0) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source ('" + name() + "')");
    return;
  }
  if (mainActive_) EndVoice(main_);
  // A fresh voice resets position and pause, so Play() restarts a playing or paused clip from its
  // beginning. One-shots are untouched.
  main_ = Voice{};
  main_.clip = clip_;
  main_.loop = loop_;
  mainActive_ = true;
  StartVoice(main_);
}

void AudioSource::Stop() { StopAll(); }

void AudioSource::Pause() {
  auto hold = [&](Voice& v) {
    if (v.paused) return;
    // The flag matters as much as the backend call: it makes Update() hold the position and
    // isPlaying() leave the voice out.
    v.paused = true;
    if (v.id && system_) system_->backend().SetVoicePaused(v.id, true);
  };
  if (mainActive_) hold(main_);
  for (auto& v : oneShots_) hold(v);
}

void AudioSource::UnPause() {
  auto resume = [&](Voice& v) {
    if (!v.paused) return;
    v.paused = false;
    v.startFrame = engine().time().frameCount;  // the frame it resumes in does not count
    if (v.id && system_) system_->backend().SetVoicePaused(v.id, false);
  };
  if (mainActive_) resume(main_);
  for (auto& v : oneShots_) resume(v);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip || clip->sampleCount() == 0) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source ('" + name() + "')");
    return;
  }
  Voice v;
  v.clip = clip;
  // Has no upper limit, unlike the source volume, so a scale of 2 is kept. Negative and non-finite
  // scales become 0.
  v.volumeScale = std::isfinite(volumeScale) ? std::max(0.f, volumeScale) : 0.f;
  oneShots_.push_back(v);
  // Started after it is stored, so that the backend id lands in the list's own element and not in
  // the local copy.
  StartVoice(oneShots_.back());
}

// Happens at every enabling, not just the first; as OnDisable() stops everything, the clip begins
// again from its start.
void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { StopAll(); }

void AudioSource::OnDestroy() { StopAll(); }

void AudioSource::Update() {
  // Unscaled time keeps sounds running when the game is slowed or halted. A negative pitch still
  // counts forwards: 0.02 s at pitch -2 advances 0.04 s. At pitch 0 a voice never reaches its end.
  const float dt = engine().time().unscaledDeltaTime * std::fabs(pitch_);
  const long long frame = engine().time().frameCount;
  // Advances one voice; false once it has played to its end.
  auto advance = [&](Voice& v) {
    if (v.paused || v.startFrame >= frame) return true;
    const float len = v.clip->length();
    v.position += dt;
    if (v.position < len) return true;
    if (v.loop && len > 0) {
      // Keeps the overshoot so that loops do not drift: 1.05 s into a 1 s clip becomes 0.05 s.
      v.position = std::fmod(v.position, len);
      return true;
    }
    EndVoice(v);
    return false;
  };
  if (mainActive_ && !advance(main_)) {
    mainActive_ = false;
    main_.position = 0;
  }
  // The predicate does the work too: it advances each one-shot once, and those that end have
  // already been stopped on the backend when they are erased.
  std::erase_if(oneShots_, [&](Voice& v) { return !advance(v); });
}

}  // namespace eng
