/*
 * Starts a fade-out when the object starts; without a template it logs an error and starts no
 * fade.
 */
#include "game/UI/FadeHandler.h"

#include "engine/log.h"
#include "framework/Systems/FadeGameSystem/FadeGameManager.h"

namespace ringmerge {

void FadeHandler::Start() {
  if (!fadeTemplate) {
    eng::Log::Error("FadeHandler on '" + name() + "' has no fade template");
    return;
  }
  Orvane::FadeGameManager::StartGameFade(Orvane::FadeType::FadeOut, *fadeTemplate);
}

}  // namespace ringmerge
