/*
 * Shows the one screen bound to the current game state. Awake maps each child screen by its state
 * and subscribes to state changes; two screens claiming one state leave the manager unsubscribed.
 */
#include "framework/UI/UIManager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace Orvane {

void UIManager::Awake() {
  std::map<GameState, eng::Ref<UIScreen>> found;
  for (UIScreen* s : gameObject().GetComponentsInChildren<UIScreen>(true)) {
    if (!found.emplace(s->State(), s).second) {
      eng::Log::Error(std::string("Two screens are bound to the state ") + GameStateName(s->State()) +
                      "; the screen switcher stays off");
      return;
    }
  }
  screens_ = std::move(found);
  GameStateManager::OnGameStateChange.Add(this, &UIManager::HandleGameStateChange);
  subscribed_ = true;
  // Comes after the map and the subscription are in place, so the handler can act on this change.
  GameStateManager::SetCurrentState(GameState::Menu);
}

void UIManager::OnDestroy() {
  if (subscribed_) GameStateManager::OnGameStateChange.Remove(this, &UIManager::HandleGameStateChange);
}

void UIManager::HandleGameStateChange(GameState gameState) {
  auto it = screens_.find(gameState);
  // Leaves before hiding anything: a state without a live screen keeps the present one visible.
  if (it == screens_.end() || !it->second) return;
  for (auto& [state, screen] : screens_)
    if (screen) screen->gameObject().SetActive(false);
  it->second->gameObject().SetActive(true);
}

bool UIManager::IsPointerOverUIObject() {
  if (!eng::Engine::HasCurrent()) return false;
  auto& e = eng::Engine::Current();
  return e.Service<eng::UiSystem>().IsPointerOverUI(e.input().mousePosition());
}

}  // namespace Orvane
