// Plays a click sound whenever the button on its object is clicked, unless a transition in
// progress ignored the press (a TransitionGate refused it): a press that does nothing is silent.
#pragma once
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ui.h"

namespace Orvane {

class ButtonAudioController : public eng::Component {
 public:
  eng::AudioClipPtr sfx;  // "Audio clip to play on button click"

  // Finds the button on its object and plays sfx on its clicks; a missing button is logged.
  void Awake() override;
  void OnDestroy() override;  // stops listening to the button

  void SetAudioClip(eng::AudioClipPtr audioClip) { sfx = std::move(audioClip); }  // replaces sfx
  // Plays sfx once at full volume through the audio manager (nothing while muted).
  void PlaySfx();

  eng::Button* ThisButton() const { return thisButton.get(); }  // null when it has none

 private:
  void OnPress();    // before the click's handlers
  void OnPressed();  // after them: the click, unless a gate refused the press
  eng::Ref<eng::Button> thisButton;
  unsigned long long refusalsAtPress_ = 0;
};

}  // namespace Orvane
