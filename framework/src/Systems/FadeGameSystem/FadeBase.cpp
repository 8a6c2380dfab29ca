/*
 * Passes the end of a preset's fade to FadeGameManager, which then allows the next one.
 */
#include "framework/Systems/FadeGameSystem/FadeBase.h"

#include "framework/Systems/FadeGameSystem/FadeGameManager.h"

namespace Orvane {

void FadeBase::FadeInDone() { FadeGameManager::FadeInDone(); }
void FadeBase::FadeOutDone() { FadeGameManager::FadeOutDone(); }

}  // namespace Orvane
