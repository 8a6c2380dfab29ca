#include "game/UI/RunSounds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "framework/OrvaneContext.h"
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

// The music's rate: its notes and their octaves lie far under half of it, and a section costs
// half the work (the game makes one every 8 s of play, also when autoplay runs faster than time).
constexpr int kMusicRate = kRate / 2;

size_t Samples(double seconds, int rate = kRate) { return static_cast<size_t>(std::lround(seconds * rate)); }

// Adds one note to out at start seconds: a sine with some of its octave (harmonic > 0) or a
// triangle (harmonic < 0), gliding from hz to endHz, a short attack, an exponential decay of
// time constant decay seconds and a 5 ms release at its end, so nothing clicks.
// The decay is a running product and, at a steady pitch, the sine's phase a turning unit vector:
// no exp or sin per sample (the music alone is 700,000 samples, made while its first frame runs).
void Note(std::vector<float>& out, double start, double seconds, double hz, double endHz, double amplitude,
          double decay, double harmonic = 0.25, double attack = 0.006, int rate = kRate) {
  const size_t first = Samples(start, rate), n = Samples(seconds, rate);
  if (out.size() < first + n) out.resize(first + n, 0.f);
  const double release = 0.005;
  const double fall = std::exp(-1.0 / (decay * rate));
  double decayed = 1;
  auto envelope = [&](double t) {
    double env = decayed;
    if (t < attack) env *= t / attack;
    if (seconds - t < release) env *= (seconds - t) / release;
    decayed *= fall;
    return env;
  };
  if (hz == endHz && harmonic >= 0) {
    const double turn = kTwoPi * hz / rate, cosTurn = std::cos(turn), sinTurn = std::sin(turn);
    double c = 1, s = 0;  // cos and sin of the phase
    for (size_t i = 0; i < n; ++i) {
      const double env = envelope(static_cast<double>(i) / rate);
      out[first + i] += static_cast<float>(amplitude * env * (s + harmonic * 2 * s * c));
      const double nc = c * cosTurn - s * sinTurn;
      s = s * cosTurn + c * sinTurn;
      c = nc;
    }
    return;
  }
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double env = envelope(t);
    const double p = phase - std::floor(phase);
    const double wave =
        harmonic >= 0 ? std::sin(kTwoPi * p) + harmonic * std::sin(2 * kTwoPi * p) : (p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    out[first + i] += static_cast<float>(amplitude * env * wave);
    phase += (hz + (endHz - hz) * t / seconds) / rate;
  }
}

// The music's notes, each made once and then added where it falls (a section is a few dozen of
// them): the result is the sample-for-sample sum Note would write, cut at the end of out (the
// section, made at its full length first: growing it by a sample would double its capacity, and
// every section kept would hold twice its samples' memory).
void MusicNote(std::vector<float>& out, double start, double seconds, double hz, double amplitude, double decay,
               double harmonic, double attack) {
  using Key = std::tuple<double, double, double, double, double, double>;
  static std::map<Key, std::vector<float>> made;  // a few dozen notes at most: the chords' tones
  auto [it, fresh] = made.try_emplace(Key{seconds, hz, amplitude, decay, harmonic, attack});
  if (fresh) Note(it->second, 0, seconds, hz, hz, amplitude, decay, harmonic, attack, kMusicRate);
  const std::vector<float>& note = it->second;
  const size_t first = Samples(start, kMusicRate);
  for (size_t i = 0; i < note.size() && first + i < out.size(); ++i) out[first + i] += note[i];
}

eng::AudioClipPtr Make(const char* name, std::vector<float> samples) {
  return std::make_shared<eng::AudioClip>(name, std::move(samples));
}

// A small deterministic draw of the music's own (the game's random draws stay untouched).
struct Draws {
  unsigned long long state;
  explicit Draws(unsigned long long seed) : state(seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL) {}
  int Below(int n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % static_cast<unsigned long long>(n));
  }
};

eng::AudioClipPtr MakeMusicSection(int section) {
  // Four bars of two seconds over one of four progressions: a soft bass a bar, an arpeggio in
  // eighths in one of four patterns, and a melody of quarter notes drawn from the chord, so no
  // stretch of the music comes back sample for sample while a player listens.
  struct Chord {
    double bass;
    double tones[4];
  };
  static const Chord kC{130.81, {261.63, 329.63, 392.00, 523.25}}, kAm{110.00, {220.00, 261.63, 329.63, 440.00}},
      kF{87.31, {174.61, 220.00, 261.63, 349.23}}, kG{98.00, {196.00, 246.94, 293.66, 392.00}},
      kEm{82.41, {164.81, 196.00, 246.94, 329.63}};
  static const Chord* const kProgressions[4][4] = {
      {&kC, &kAm, &kF, &kG}, {&kAm, &kF, &kC, &kG}, {&kC, &kEm, &kF, &kG}, {&kF, &kG, &kEm, &kAm}};
  static const int kPatterns[4][8] = {
      {0, 1, 2, 3, 2, 1, 2, 1}, {0, 2, 1, 3, 0, 2, 1, 2}, {3, 2, 1, 0, 1, 2, 3, 2}, {0, 1, 3, 1, 2, 1, 3, 2}};
  Draws draw(static_cast<unsigned long long>(section) + 1);
  const auto& progression = kProgressions[section == 0 ? 0 : draw.Below(4)];
  const int* pattern = kPatterns[section == 0 ? 0 : draw.Below(4)];
  std::vector<float> s(Samples(8.0, kMusicRate), 0.f);
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = *progression[bar];
    // The bass an octave up from the chord's root sits above 200 Hz with most of its energy.
    MusicNote(s, bar * 2.0, 2.0, c.bass * 2, 0.08, 0.9, 0.3, 0.03);
    for (int step = 0; step < 8; ++step) {
      const double hz = c.tones[pattern[step]];
      MusicNote(s, bar * 2.0 + step * 0.25, 0.25, hz, 0.15, 0.16, 0.15, 0.01);
    }
    for (int beat = 0; beat < 4; ++beat) {
      const int pick = draw.Below(5);  // four chord tones an octave up, or a rest
      if (pick == 4) continue;
      const double hz = c.tones[pick] * 2;
      MusicNote(s, bar * 2.0 + beat * 0.5, 0.5, hz, 0.07, 0.25, 0.1, 0.02);
    }
  }
  return std::make_shared<eng::AudioClip>(GameSounds::MusicName, std::move(s), kMusicRate);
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
    // A wooden knock rather than a low thud: its body sits between 200 and 800 Hz, where phone
    // and laptop speakers play it, with a little weight below.
    Note(s, 0, 0.15, 420, 230, 0.2, 0.1, 0.5, 0.002);
    Note(s, 0, 0.12, 150, 90, 0.09, 0.05, 0.2, 0.004);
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
      Note(s, i * 0.17, i == 2 ? 0.5 : 0.17, notes[i], i == 2 ? notes[i] * 0.94 : notes[i], 0.5, 0.2, -1);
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
  static const eng::AudioClipPtr clip = MakeMusicSection(0);
  return clip;
}

eng::AudioClipPtr GameSounds::MusicSection(int section) { return section <= 0 ? Music() : MakeMusicSection(section); }

void RunSounds::Awake() {
  flight_ = gameObject().AddComponent<eng::AudioSource>();
  flight_->SetPlayOnAwake(false);
  connections_ += Orvane::GameStateManager::OnGameStateChange.Add(this, &RunSounds::OnState);
  connections_ += Orvane::GameCurrencyManager::OnGameCurrencyChange.Add(this, &RunSounds::OnCurrency);
}

void RunSounds::PlayFlight(const eng::AudioClipPtr& clip, float volume) {
  // The flight's own source, so a lost run can cut it short; the mute switch holds as for every
  // effect.
  if (eng::AudioSource* source = flight_.get(); source && !AudioManager::IsMuted()) source->PlayOneShot(clip, volume);
}

void RunSounds::Update() {
  // A launched slice is heard again when it comes to rest in a slot or merges away; the one that
  // ends the run is heard as the loss alone.
  if (inFlight_) {
    Slice* s = flying_.get();
    if (!s || !s->isMoving) {
      if (Orvane::GameStateManager::CurrentState() != GameState::LevelFailed) PlayFlight(GameSounds::Landing(), 0.8f);
      inFlight_ = false;
      flying_.reset();
    }
  }
  Slice* waiting = spawner ? spawner->CurrentSlice() : nullptr;
  if (!inFlight_ && waiting && waiting->isMoving) {
    flying_ = waiting;
    inFlight_ = true;
    PlayFlight(GameSounds::Launch(), 0.7f);
  }
}

void RunSounds::OnState(GameState state) {
  if (state == GameState::NewMatch) AudioManager::PlaySfx(GameSounds::NewMerge(), 0.9f);
  else if (state == GameState::LevelFailed) {
    // The falling notes stand alone: the launch still sounding is cut (the mixer fades it over
    // one block), the landing into the full ring is not played.
    if (eng::AudioSource* source = flight_.get()) source->Stop();
    AudioManager::PlaySfx(GameSounds::Lost(), 0.9f);
  }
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
  if (auto* active = audio->MusicAudioSource(audio->ActiveMusicSourceIndex());
      active && active->clip() && active->clip()->name() == GameSounds::MusicName) {
    playing_ = active->clip();  // a reloaded scene keeps the music going where it is
    section_ = Section(playing_);
    co_return;
  }
  Play(0, fadeDuration);
}

int MusicPlayer::Section(const eng::AudioClipPtr& clip) {
  for (const auto& [n, c] : Sections())
    if (c == clip) return n;
  return 0;
}

std::vector<std::pair<int, eng::AudioClipPtr>>& MusicPlayer::Sections() {
  // The section playing and the next, made ahead; shared by the scenes a run reloads, reset
  // with the framework.
  struct State {
    std::vector<std::pair<int, eng::AudioClipPtr>> sections;
  };
  return Orvane::OrvaneContext::StateOf<State>().sections;
}

void MusicPlayer::Play(int section, float fade) {
  auto& made = Sections();
  std::erase_if(made, [&](const auto& s) { return s.first < section || s.first > section + 1; });
  for (int n : {section, section + 1})
    if (std::none_of(made.begin(), made.end(), [n](const auto& s) { return s.first == n; }))
      made.emplace_back(n, GameSounds::MusicSection(n));
  section_ = section;
  playing_ = std::find_if(made.begin(), made.end(), [section](const auto& s) { return s.first == section; })->second;
  AudioManager::PlayMusic(playing_, fade);
}

void MusicPlayer::Update() {
  // The next section takes over as the one playing ends (its last notes have died away), so the
  // music goes on without a seam and without coming back to where it was.
  auto* audio = AudioManager::Behaviour();
  if (!audio || !playing_) return;
  eng::AudioSource* active = audio->MusicAudioSource(audio->ActiveMusicSourceIndex());
  if (!active || active->clip() != playing_) return;
  const float time = active->time(), left = playing_->length() - time;
  const bool wrapped = time + 1 < lastTime_;  // a long frame went past the end
  lastTime_ = time;
  if (active->isPlaying() && (wrapped || left <= 2 * engine().time().unscaledDeltaTime)) {
    lastTime_ = 0;
    Play(section_ + 1, 0);
  }
}

}  // namespace ringmerge
