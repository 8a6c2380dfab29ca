/*
 * Decides whether development keys respond: either the registered console variable is 1 or the
 * console overlay is open.
 */
#include "game/Managers/DevelopmentKeys.h"

#include "engine/engine.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/DebugSystem/DebugConsoleOverlay.h"

namespace ringmerge::DevelopmentKeys {

void Register() { Orvane::DebugConsole::AddVariable(kVariable, 0); }

bool Active() {
  if (Orvane::DebugConsole::GetVariable(kVariable) == 1) return true;
  // Without a running engine there is no overlay to look up, so only the variable counts.
  if (!eng::Engine::HasCurrent()) return false;
  const auto* console = eng::Engine::Current().FindObjectOfType<Orvane::DebugConsoleOverlay>();
  return console && console->IsOpen();
}

}  // namespace ringmerge::DevelopmentKeys
