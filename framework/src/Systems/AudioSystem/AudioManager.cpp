/*
 * Static front of the audio system: Initialize creates the behaviour and the other calls forward
 * to it through Checked. Called too early, they log an error and do nothing else.
 */
#include "framework/Systems/AudioSystem/AudioManager.h"

#include <string>

#include "engine/log.h"
#include "framework/OrvaneCore.h"

namespace Orvane {

void AudioManager::Initialize() {
  S().audioManagerBehaviour = OrvaneCore::InitializeManagerBehaviour<AudioManagerBehaviour>();
}

// Returns null when there is no live behaviour, and the callers turn that into a no-op. The
// operation name goes into the log so the early call can be found.
AudioManagerBehaviour* AudioManager::Checked(const char* operation) {
  auto* b = S().audioManagerBehaviour.get();
  if (!b) eng::Log::Error(std::string("AudioManager.") + operation + " called before the audio system was initialized");
  return b;
}

bool AudioManager::IsMuted() {
  auto* b = Checked("IsMuted");
  // Without a behaviour the answer is false, the same as for sound that is on.
  return b && b->IsMuted();
}

void AudioManager::Mute() {
  if (auto* b = Checked("Mute")) b->SetIsMuted(true);
}

void AudioManager::UnMute() {
  if (auto* b = Checked("UnMute")) b->SetIsMuted(false);
}

// The behaviour itself ignores the call while muted or when the clip is null, so callers need not
// check.
void AudioManager::PlaySfx(const eng::AudioClipPtr& audioClip, float volume) {
  if (auto* b = Checked("PlaySfx")) b->PlayOneShot(audioClip, volume);
}

void AudioManager::PlayMusic(const eng::AudioClipPtr& clip, float fadeDuration) {
  if (auto* b = Checked("PlayMusic")) b->PlayMusic(clip, fadeDuration);
}

void AudioManager::PauseMusic() {
  if (auto* b = Checked("PauseMusic")) b->PauseMusic();
}

void AudioManager::ResumeMusic() {
  if (auto* b = Checked("ResumeMusic")) b->ResumeMusic();
}

}  // namespace Orvane
