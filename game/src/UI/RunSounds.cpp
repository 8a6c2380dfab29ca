#include "game/UI/RunSounds.h"

#include <cmath>
#include <vector>

#include "framework/Systems/AudioSystem/AudioManager.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "game/Game/Slice.h"
#include "game/Game/SlicesSpawner.h"

namespace ringmerge {

using Orvane::AudioManager;
using Orvane::GameState;

namespace {

constexpr int kRate = eng::AudioClip::kSampleRate;
constexpr double kTwoPi = 6.283185307179586;

size_t Samples(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

// Adds one note to out at start seconds: a sine with some of its octave (harmonic > 0) or a
// triangle (harmonic < 0), gliding from hz to endHz, a short attack, an exponential decay of
// time constant decay seconds and a 5 ms release at its end, so nothing clicks.
// The decay is a running product and, at a steady pitch, the sine's phase a turning unit vector:
// no exp or sin per sample (the music alone is 700,000 samples, made while its first frame runs).
void Note(std::vector<float>& out, double start, double seconds, double hz, double endHz, double amplitude,
          double decay, double harmonic = 0.25, double attack = 0.006) {
  const size_t first = Samples(start), n = Samples(seconds);
  if (out.size() < first + n) out.resize(first + n, 0.f);
  const double release = 0.005;
  const double fall = std::exp(-1.0 / (decay * kRate));
  double decayed = 1;
  auto envelope = [&](double t) {
    double env = decayed;
    if (t < attack) env *= t / attack;
    if (seconds - t < release) env *= (seconds - t) / release;
    decayed *= fall;
    return env;
  };
  if (hz == endHz && harmonic >= 0) {
    const double turn = kTwoPi * hz / kRate, cosTurn = std::cos(turn), sinTurn = std::sin(turn);
    double c = 1, s = 0;  // cos and sin of the phase
    for (size_t i = 0; i < n; ++i) {
      const double env = envelope(static_cast<double>(i) / kRate);
      out[first + i] += static_cast<float>(amplitude * env * (s + harmonic * 2 * s * c));
      const double nc = c * cosTurn - s * sinTurn;
      s = s * cosTurn + c * sinTurn;
      c = nc;
    }
    return;
  }
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = envelope(t);
    const double p = phase - std::floor(phase);
    const double wave =
        harmonic >= 0 ? std::sin(kTwoPi * p) + harmonic * std::sin(2 * kTwoPi * p) : (p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    out[first + i] += static_cast<float>(amplitude * env * wave);
    phase += (hz + (endHz - hz) * t / seconds) / kRate;
  }
}

eng::AudioClipPtr Make(const char* name, std::vector<float> samples) {
  return std::make_shared<eng::AudioClip>(name, std::move(samples));
}

eng::AudioClipPtr MakeMusic() {
  // Four bars of two seconds: C, A minor, F, G; a bass note a bar and an arpeggio in eighths.
  struct Chord {
    double bass;
    double tones[4];
  } chords[] = {{130.81, {261.63, 329.63, 392.00, 523.25}},
                {110.00, {220.00, 261.63, 329.63, 440.00}},
                {87.31, {174.61, 220.00, 261.63, 349.23}},
                {98.00, {196.00, 246.94, 293.66, 392.00}}};
  const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  std::vector<float> s(Samples(8.0), 0.f);
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = chords[bar];
    Note(s, bar * 2.0, 2.0, c.bass, c.bass, 0.15, 1.2, 0.3, 0.03);
    for (int step = 0; step < 8; ++step)
      Note(s, bar * 2.0 + step * 0.25, 0.25, c.tones[pattern[step]], c.tones[pattern[step]], 0.11, 0.16, 0.15, 0.01);
  }
  s.resize(Samples(8.0));  // every note ends inside the loop: the seam is silent on both sides
  return Make(GameSounds::MusicName, std::move(s));
}

}  // namespace

const eng::AudioClipPtr& GameSounds::Launch() {
  static const eng::AudioClipPtr clip = [] {
    std::vector<float> s;
    Note(s, 0, 0.12, 260, 720, 0.45, 0.07, -1, 0.01);
    return Make(LaunchName, std::move(s));
  }();
  return clip;
}

const eng::AudioClipPtr& GameSounds::Landing() {
  static const eng::AudioClipPtr clip = [] {
    std::vector<float> s;
    Note(s, 0, 0.14, 170, 70, 0.7, 0.06, 0.4, 0.002);
    return Make(LandingName, std::move(s));
  }();
  return clip;
}

const eng::AudioClipPtr& GameSounds::NewMerge() {
  static const eng::AudioClipPtr clip = [] {
    std::vector<float> s;
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i)
      Note(s, i * 0.085, i == 3 ? 0.45 : 0.12, notes[i], notes[i], 0.35, i == 3 ? 0.18 : 0.09, -1);
    return Make(NewMergeName, std::move(s));
  }();
  return clip;
}

const eng::AudioClipPtr& GameSounds::Lost() {
  static const eng::AudioClipPtr clip = [] {
    std::vector<float> s;
    const double notes[] = {392.0, 329.63, 261.63};
    for (int i = 0; i < 3; ++i)
      Note(s, i * 0.17, i == 2 ? 0.5 : 0.17, notes[i], i == 2 ? notes[i] * 0.94 : notes[i], 0.4, 0.2, -1);
    return Make(LostName, std::move(s));
  }();
  return clip;
}

const eng::AudioClipPtr& GameSounds::Purchase() {
  static const eng::AudioClipPtr clip = [] {
    std::vector<float> s;
    Note(s, 0, 0.09, 987.77, 987.77, 0.3, 0.08, 0.2);
    Note(s, 0.07, 0.3, 1318.5, 1318.5, 0.35, 0.12, 0.2);
    return Make(PurchaseName, std::move(s));
  }();
  return clip;
}

const eng::AudioClipPtr& GameSounds::Music() {
  static const eng::AudioClipPtr clip = MakeMusic();
  return clip;
}

void RunSounds::Awake() {
  connections_ += Orvane::GameStateManager::OnGameStateChange.Add(this, &RunSounds::OnState);
  connections_ += Orvane::GameCurrencyManager::OnGameCurrencyChange.Add(this, &RunSounds::OnCurrency);
}

void RunSounds::Update() {
  // A launched slice is heard again when it comes to rest in a slot or merges away.
  if (inFlight_) {
    Slice* s = flying_.get();
    if (!s || !s->isMoving) {
      AudioManager::PlaySfx(GameSounds::Landing(), 0.8f);
      inFlight_ = false;
      flying_.reset();
    }
  }
  Slice* waiting = spawner ? spawner->CurrentSlice() : nullptr;
  if (!inFlight_ && waiting && waiting->isMoving) {
    flying_ = waiting;
    inFlight_ = true;
    AudioManager::PlaySfx(GameSounds::Launch(), 0.7f);
  }
}

void RunSounds::OnState(GameState state) {
  if (state == GameState::NewMatch) AudioManager::PlaySfx(GameSounds::NewMerge(), 0.9f);
  else if (state == GameState::LevelFailed) AudioManager::PlaySfx(GameSounds::Lost(), 0.9f);
}

void RunSounds::OnCurrency(float, float delta) {
  // The shop is the only place that spends the balance.
  if (delta < 0 && Orvane::GameStateManager::CurrentState() == GameState::Menu)
    AudioManager::PlaySfx(GameSounds::Purchase(), 0.9f);
}

void MusicPlayer::Start() { StartRoutine(Begin()); }

eng::Routine MusicPlayer::Begin() {
  co_await eng::WaitFrames{1};
  auto* audio = AudioManager::Behaviour();
  if (!audio) co_return;
  const eng::AudioClipPtr& music = GameSounds::Music();
  if (auto* active = audio->MusicAudioSource(audio->ActiveMusicSourceIndex()); active && active->clip() == music)
    co_return;
  AudioManager::PlayMusic(music, fadeDuration);
}

}  // namespace ringmerge
