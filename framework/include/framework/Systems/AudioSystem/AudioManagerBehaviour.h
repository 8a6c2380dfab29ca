// The component that does the audio system's work: one source of its own for effects, two
// music sources for cross-fades, and the persisted mute switch.
#pragma once
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace Orvane {

class AudioManagerBehaviour : public eng::Component {
 public:
  static constexpr float DefaultMusicVolume = 0.25f;  // music volume when not muted

  // Builds the sources and applies the saved mute switch (saving it back and announcing it).
  void Awake() override;

  bool IsMuted() const { return isMuted; }
  // Stores the switch, announces it, sets both music sources to 0 (and pauses the current one)
  // or to DefaultMusicVolume (and resumes it), and saves it. Writing the same value repeats all.
  void SetIsMuted(bool value);

  // Plays an effect once on the behaviour's own source; nothing when muted or clip is missing.
  void PlayOneShot(const eng::AudioClipPtr& audioClip, float volumeScale);
  // Starts clip on the other music source and cross-fades to it over fadeDuration seconds of
  // scaled time (0 or less: at once). A missing clip does nothing.
  void PlayMusic(const eng::AudioClipPtr& clip, float fadeDuration);
  void PauseMusic();   // the current music source only
  void ResumeMusic();  // the current music source only

  // The sources, for inspection; owned by the behaviour's objects.
  eng::AudioSource* ThisAudioSource() const { return thisAudioSource.get(); }
  eng::AudioSource* MusicAudioSource(int index) const;  // 0 or 1; null otherwise
  int ActiveMusicSourceIndex() const { return activeMusicSourceIndex; }

 private:
  void SetupReferences();
  eng::Routine AnimateMusicCrossFade(float duration);
  float TargetMusicVolume() const { return isMuted ? 0.f : DefaultMusicVolume; }

  eng::Ref<eng::AudioSource> musicAudioSources[2];
  eng::Ref<eng::AudioSource> thisAudioSource;
  int activeMusicSourceIndex = 0;
  bool isMuted = false;
};

}  // namespace Orvane
