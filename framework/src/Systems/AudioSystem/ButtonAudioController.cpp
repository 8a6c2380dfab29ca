/*
 * Plays a sound effect at full volume when the button on the same object is clicked, subscribing
 * in Awake and unsubscribing in OnDestroy.
 */
#include "framework/Systems/AudioSystem/ButtonAudioController.h"

#include "engine/log.h"
#include "framework/Systems/AudioSystem/AudioManager.h"

namespace Orvane {

void ButtonAudioController::Awake() {
  eng::Button* button = GetComponent<eng::Button>();
  thisButton = button;
  if (!button) {
    eng::Log::Error("ButtonAudioController on '" + name() + "' has no button on its object");
    return;
  }
  button->onClick.Add(this, &ButtonAudioController::PlaySfx);
}

void ButtonAudioController::OnDestroy() {
  // The button may be gone already; if it survives, it must not keep a handler to a destroyed
  // controller.
  if (eng::Button* button = thisButton.get()) button->onClick.Remove(this, &ButtonAudioController::PlaySfx);
}

void ButtonAudioController::PlaySfx() { AudioManager::PlaySfx(sfx, 1.0f); }

}  // namespace Orvane
