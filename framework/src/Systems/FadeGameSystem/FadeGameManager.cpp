/*
 * Runs one full-screen fade at a time on a canvas made from a template. StartGameFade clears
 * canStartFade and hands the preset to the behaviour; the preset's end comes back through
 * FadeInDone or FadeOutDone, which set the flag again and raise OnFadeComplete. The canvas stays
 * enabled after a fade-in and is disabled after a fade-out.
 */
#include "framework/Systems/FadeGameSystem/FadeGameManager.h"

#include <string>

#include "engine/log.h"
#include "engine/resources.h"
#include "framework/OrvaneCore.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

void FadeGameManager::Initialize() {
  InstantiateFadeImageObject();
  if (!S().fadeGameManagerBehaviour) {
    eng::Log::Error("FadeGameManager has no fade canvas; full-screen fades stay off");
    return;
  }
  S().canStartFade = true;
}

void FadeGameManager::InstantiateFadeImageObject() {
  const eng::Prefab* canvasTemplate = eng::Resources::LoadTemplate(OrvaneResourcesPaths::GameFadeUI);
  if (!canvasTemplate) return;  // the loader has logged the missing template
  FadeGameManagerBehaviour* behaviour =
      OrvaneCore::InitializeManagerBehaviour<FadeGameManagerBehaviour>(*canvasTemplate);
  if (!behaviour) {
    eng::Log::Error(std::string("The template '") + OrvaneResourcesPaths::GameFadeUI +
                    "' carries no FadeGameManagerBehaviour");
    return;
  }
  S().fadeGameManagerBehaviour = behaviour;
  // The canvas is off while idle; StartGameFade enables it for each fade.
  behaviour->DisableCanvas();
}

void FadeGameManager::StartGameFade(FadeType fadeType, const eng::Prefab& fadeTemplate) {
  eng::Signal ts;
  // A request made during a fade, or before Initialize has succeeded, is dropped and not queued.
  if (!S().canStartFade) return;
  FadeGameManagerBehaviour* behaviour = S().fadeGameManagerBehaviour.get();
  if (!behaviour) {
    eng::Log::Error("FadeGameManager.StartGameFade: the fade canvas is gone");
    return;
  }
  // Cleared before the preset starts: if a fade ended at once, clearing it afterwards would undo
  // the release and block later fades.
  S().canStartFade = false;
  behaviour->EnableCanvas();
  switch (fadeType) {
    case FadeType::FadeIn: behaviour->StartFadeIn(ts, fadeTemplate); break;
    case FadeType::FadeOut: behaviour->StartFadeOut(ts, fadeTemplate); break;
    default:
      eng::Log::Error("FadeGameManager.StartGameFade: unknown fade type " + std::to_string(static_cast<int>(fadeType)) +
                      "; fades stay blocked");
      break;
  }
  behaviour->AwaitFade(ts);
}

void FadeGameManager::FadeInDone() {
  // Set before the event is raised, so a handler can start the next fade from inside it.
  S().canStartFade = true;
  OnFadeComplete.Raise(FadeType::FadeIn);
}

void FadeGameManager::FadeOutDone() {
  // The flag also serves as a test after the event: if it is false again, a handler has begun
  // another fade.
  S().canStartFade = true;
  OnFadeComplete.Raise(FadeType::FadeOut);
  // A handler may have started the next transition on the canvas; it keeps it then.
  if (!S().canStartFade) return;
  if (FadeGameManagerBehaviour* behaviour = S().fadeGameManagerBehaviour.get()) behaviour->DisableCanvas();
}

}  // namespace Orvane
