// Sound effects, one looping music track with cross-fades, and the persisted mute switch.
//
// A static facade over AudioManagerBehaviour, which the launch initializer creates under the
// framework's behaviour holder ("Audio Manager Behaviour"). Every operation before Initialize
// logs an error and does nothing.
#pragma once
#include "engine/audio.h"
#include "engine/event.h"
#include "framework/OrvaneContext.h"
#include "framework/Systems/AudioSystem/AudioManagerBehaviour.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class AudioManager {
 public:
  using AudioStateChangeDelegate = void (*)();

  // Launch initializer: creates the behaviour, which loads and applies the mute switch at once.
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{Deps<PubSubManager>()};

  static bool IsMuted();
  static void Mute();    // writes the switch: true
  static void UnMute();  // writes the switch: false
  // One effect at volume (1 is full); what a button's click sound calls. Nothing when muted or
  // the clip is missing.
  static void PlaySfx(const eng::AudioClipPtr& audioClip, float volume = 1.0f);
  static void PlayMusic(const eng::AudioClipPtr& clip, float fadeDuration);
  static void PauseMusic();
  static void ResumeMusic();

  // The behaviour; null before Initialize (or once it is destroyed).
  static AudioManagerBehaviour* Behaviour() { return S().audioManagerBehaviour.get(); }

  // Raised on every write of the mute switch; created holding one do-nothing handler.
  static inline FrameworkEvent<> OnAudioStateChange;

 private:
  static AudioManagerBehaviour* Checked(const char* operation);
  struct State {
    eng::Ref<AudioManagerBehaviour> audioManagerBehaviour;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
