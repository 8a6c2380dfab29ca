// An effect whose pitch climbs one step with every quick repetition and sinks back over time
// (a combo sound). Fields are set when the scene is built; PlayEffect is bound to scene events.
#pragma once
#include "engine/audio.h"
#include "engine/component.h"

namespace Orvane {

class CustomAudioPitchController : public eng::Component {
 public:
  eng::Ref<eng::AudioSource> audioSource;  // "Audio source used for this effect"
  eng::AudioClipPtr audioClip;             // "Audio clip used for this effect"
  float volume = 1;                        // "Volume used for this audio clip"
  float startPitch = 1;                    // "Pitch used from the start"
  float minPitch = 1;                      // "Minimum pitch value"
  float maxPitch = 1;                      // "Maximum pitch value"
  float pitchIncrementStep = 0;            // "Pitch change step on every play"
  float pitchDecrementSpeed = 0;           // "Pitch change speed on every frame" (per second)

  // Plays the clip once at the current pitch (not while the game is muted), then raises the
  // pitch by one step. Before the first frame the pitch starts from startPitch.
  void PlayEffect();

  float CurrentPitch() const { return currentPitch; }  // the pitch the next play uses

  void Start() override;   // the pitch starts at startPitch
  void Update() override;  // the pitch sinks by pitchDecrementSpeed per second of scaled time

 private:
  void SetCurrentPitch(float value);  // clamped to [minPitch, maxPitch]
  float currentPitch = 0;
  bool pitchStarted = false;
};

}  // namespace Orvane
