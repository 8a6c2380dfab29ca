#include "framework/Systems/AudioSystem/AudioManagerBehaviour.h"

#include <string>

#include "engine/engine.h"
#include "framework/Systems/AudioSystem/AudioManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"

namespace Orvane {

void AudioManagerBehaviour::Awake() { SetupReferences(); }

void AudioManagerBehaviour::SetupReferences() {
  // The behaviour always comes with its own source; add it when the object has none yet.
  thisAudioSource = GetComponent<eng::AudioSource>();
  if (!thisAudioSource) thisAudioSource = gameObject().AddComponent<eng::AudioSource>();

  eng::Object* holder = engine().CreateObject("Music Audio Sources", &gameObject());
  for (int i = 0; i < 2; ++i) {
    eng::Object* o = engine().CreateObject("Music Audio Source " + std::to_string(i + 1), holder);
    auto* source = o->AddComponent<eng::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetLoop(true);
    musicAudioSources[i] = source;
  }
  SetIsMuted(SaveManager::Load(OrvaneSaveKeys::IsMuted, false));
}

eng::AudioSource* AudioManagerBehaviour::MusicAudioSource(int index) const {
  return index == 0 || index == 1 ? musicAudioSources[index].get() : nullptr;
}

void AudioManagerBehaviour::SetIsMuted(bool value) {
  isMuted = value;
  AudioManager::OnAudioStateChange.Raise();
  for (auto& s : musicAudioSources)
    if (s) s->SetVolume(TargetMusicVolume());
  if (auto* active = musicAudioSources[activeMusicSourceIndex].get()) {
    if (isMuted) active->Pause();
    else active->UnPause();
  }
  SaveManager::Save(OrvaneSaveKeys::IsMuted, isMuted);
}

void AudioManagerBehaviour::PlayOneShot(const eng::AudioClipPtr& audioClip, float volumeScale) {
  if (isMuted || !audioClip || !thisAudioSource) return;
  thisAudioSource->PlayOneShot(audioClip, volumeScale);
}

void AudioManagerBehaviour::PlayMusic(const eng::AudioClipPtr& clip, float fadeDuration) {
  if (!clip) return;
  activeMusicSourceIndex = 1 - activeMusicSourceIndex;
  if (auto* active = musicAudioSources[activeMusicSourceIndex].get()) {
    active->SetClip(clip);
    active->Play();
  }
  StartRoutine(AnimateMusicCrossFade(fadeDuration));
}

eng::Routine AudioManagerBehaviour::AnimateMusicCrossFade(float duration) {
  float percent = 0;
  if (auto* active = musicAudioSources[activeMusicSourceIndex].get()) {
    active->SetVolume(0);
    // PlayMusic has just started it from the beginning; a second start would only restart the voice.
    if (!active->isPlaying() || active->time() > 0) active->Play();
  }
  while (percent < 1) {
    // A fade of no length is complete at its first step, whatever the frame time.
    percent += duration > 0 ? engine().time().deltaTime / duration : 1.f;
    // The switch is read at every step, so muting or un-muting during a fade holds.
    const float target = TargetMusicVolume();
    if (auto* active = musicAudioSources[activeMusicSourceIndex].get())
      active->SetVolume(eng::mathf::Lerp(0, target, percent));
    if (auto* other = musicAudioSources[1 - activeMusicSourceIndex].get())
      other->SetVolume(eng::mathf::Lerp(target, 0, percent));
    co_await eng::WaitFrames{1};
  }
  if (auto* other = musicAudioSources[1 - activeMusicSourceIndex].get()) other->Stop();
}

void AudioManagerBehaviour::PauseMusic() {
  if (auto* active = musicAudioSources[activeMusicSourceIndex].get()) active->Pause();
}

void AudioManagerBehaviour::ResumeMusic() {
  if (auto* active = musicAudioSources[activeMusicSourceIndex].get()) active->UnPause();
}

}  // namespace Orvane
