/*
 * Plays a button's sound at the end of a click, unless a transition refused something during it.
 * Awake subscribes to both click signals and OnDestroy takes the same two handlers off again.
 */
#include "framework/Systems/AudioSystem/ButtonAudioController.h"

#include "engine/log.h"
#include "framework/Systems/AudioSystem/AudioManager.h"
#include "framework/UI/TransitionGate.h"

namespace Orvane {

void ButtonAudioController::Awake() {
  eng::Button* button = GetComponent<eng::Button>();
  thisButton = button;
  if (!button) {
    eng::Log::Error("ButtonAudioController on '" + name() + "' has no button on its object");
    return;
  }
  button->onClickBegin.Add(this, &ButtonAudioController::OnPress);
  button->onClickEnd.Add(this, &ButtonAudioController::OnPressed);
}

void ButtonAudioController::OnDestroy() {
  // The handle is empty when Awake found no button, and then nothing was subscribed.
  if (eng::Button* button = thisButton.get()) {
    button->onClickBegin.Remove(this, &ButtonAudioController::OnPress);
    button->onClickEnd.Remove(this, &ButtonAudioController::OnPressed);
  }
}

// A count of 4 here and 5 in OnPressed means a refusal came in between, so the click stays silent.
void ButtonAudioController::OnPress() { refusalsAtPress_ = TransitionGate::Refusals(); }

void ButtonAudioController::OnPressed() {
  // A press that a transition in progress ignored did nothing: it makes no click either.
  if (TransitionGate::Refusals() == refusalsAtPress_) PlaySfx();
}

void ButtonAudioController::PlaySfx() { AudioManager::PlaySfx(sfx, 1.0f); }

}  // namespace Orvane
