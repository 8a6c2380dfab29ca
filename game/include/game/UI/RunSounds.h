// The sounds of a run's moments and the menu's music, all made by the game itself (no sound
// files) the first time they are needed, so none of them delays the first frame.
//
//   launch     a short rising whoosh as the waiting slice sets off
//   landing    a wooden knock as a launched slice comes to rest (or merges); none under a loss
//   new merge  a bright four-note arpeggio when the new-merge popup opens
//   lost       three falling notes when a run is lost
//   purchase   a two-note chime when the shop spends the balance
//   music      soft arpeggiated chords in sections of 8 s, each drawn anew (progression,
//              pattern, melody), played one after another
//
// Effects go through AudioManager::PlaySfx (the launch and the landing through RunSounds' own
// source, which a lost run stops, asking the mute switch first) and the music through
// AudioManager::PlayMusic, so the mute switch silences all of them.
#pragma once
#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/lifetime.h"
#include "engine/routine.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"

namespace ringmerge {

class Slice;
class SlicesSpawner;

class GameSounds {
 public:
  static constexpr const char* LaunchName = "launch_whoosh";
  static constexpr const char* LandingName = "landing_thud";
  static constexpr const char* NewMergeName = "new_merge_fanfare";
  static constexpr const char* LostName = "run_lost";
  static constexpr const char* PurchaseName = "purchase_chime";
  static constexpr const char* MusicName = "menu_music";

  static const eng::AudioClipPtr& Launch();
  static const eng::AudioClipPtr& Landing();
  static const eng::AudioClipPtr& NewMerge();
  static const eng::AudioClipPtr& Lost();
  static const eng::AudioClipPtr& Purchase();
  static const eng::AudioClipPtr& Music();  // the first section; loops without a seam
  // Section n of the music (0 is Music()): the same n always gives the same samples.
  static eng::AudioClipPtr MusicSection(int section);
};

// Plays the moments of a run: the launch and landing of the spawner's slices, the new-merge
// popup, a lost run and a purchase in the shop.
class RunSounds : public eng::Component {
 public:
  eng::Ref<SlicesSpawner> spawner;  // whose slices are heard

  void Awake() override;
  void Update() override;

 private:
  void OnState(Orvane::GameState state);
  void OnCurrency(float amount, float delta);
  void PlayFlight(const eng::AudioClipPtr& clip, float volume);
  eng::Ref<eng::AudioSource> flight_;  // the launch and the landing
  eng::Ref<Slice> flying_;             // the launched slice until it comes to rest
  bool inFlight_ = false;

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

// Starts the music one frame after the scene's first, unless it is playing already (a reloaded
// scene keeps it going), and hands over to the next section as each one ends.
class MusicPlayer : public eng::Component {
 public:
  float fadeDuration = 1;  // seconds of the cross-fade in

  void Start() override;
  void Update() override;

 private:
  eng::Routine Begin();
  void Play(int section, float fade);
  static int Section(const eng::AudioClipPtr& clip);
  static std::vector<std::pair<int, eng::AudioClipPtr>>& Sections();
  eng::AudioClipPtr playing_;
  int section_ = 0;
  float lastTime_ = 0;  // where the section playing was at the last frame
};

}  // namespace ringmerge
