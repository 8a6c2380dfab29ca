/*
 * Generates the built-in clips in code and finds them by name. Each is made on first request and
 * then shared by all callers.
 */
#include "framework/Systems/AudioSystem/SoundBank.h"

#include "engine/log.h"

namespace Orvane {

const eng::AudioClipPtr& SoundBank::ButtonClick() {
  static const eng::AudioClipPtr clip = eng::AudioClip::Click(ButtonClickName, 0.025f, 0.35f);
  return clip;
}

const eng::AudioClipPtr& SoundBank::MergeBlip() {
  static const eng::AudioClipPtr clip =
      eng::AudioClip::Sweep(MergeBlipName, 660, 1320, 0.09f, eng::Waveform::Triangle, 0.45f);
  return clip;
}

eng::AudioClipPtr SoundBank::Find(const std::string& clipName) {
  if (clipName == ButtonClickName) return ButtonClick();
  if (clipName == MergeBlipName) return MergeBlip();
  // An unknown name is logged and yields a null clip, which the caller must be ready for.
  eng::Log::Error("The sound bank has no clip '" + clipName + "'");
  return nullptr;
}

}  // namespace Orvane
