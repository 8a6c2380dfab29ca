#include "framework/Systems/AudioSystem/CustomAudioPitchController.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/Systems/AudioSystem/AudioManager.h"

namespace Orvane {

void CustomAudioPitchController::SetCurrentPitch(float value) {
  currentPitch = eng::mathf::Clamp(value, minPitch, maxPitch);
}

void CustomAudioPitchController::Start() {
  if (pitchStarted) return;  // an earlier PlayEffect already began the climb
  SetCurrentPitch(startPitch);
  pitchStarted = true;
}

void CustomAudioPitchController::Update() {
  SetCurrentPitch(currentPitch - pitchDecrementSpeed * engine().time().deltaTime);
}

void CustomAudioPitchController::PlayEffect() {
  if (!pitchStarted) Start();  // played before its first frame: begin where the first frame would
  if (auto* source = audioSource.get()) {
    source->SetPitch(currentPitch);
    if (!AudioManager::IsMuted()) source->PlayOneShot(audioClip, volume);
  } else {
    eng::Log::Error("CustomAudioPitchController on '" + name() + "' has no audio source");
  }
  SetCurrentPitch(currentPitch + pitchIncrementStep);
}

}  // namespace Orvane
