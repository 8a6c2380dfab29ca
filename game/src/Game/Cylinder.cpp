/*
 * Keeps the value of the central piece, the power of two it stands for, together with the play
 * time since its last merge. CreationHandler restores both and registers the object that
 * cylinderValue reads. Each accepted merge reports progress, which restarts the timer, and a high
 * enough one opens the new-merge popup. Going offline saves the pair.
 */
#include "game/Game/Cylinder.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "game/AnalyticsEvents/LevelProgressionEvent.h"
#include "game/Game/RunOver.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/SaveKeys.h"
#include "game/Managers/ScoreManager.h"
#include "game/Notices/Notices.h"

namespace ringmerge {

using Orvane::GameState;
using Orvane::GameStateManager;
using Orvane::SaveManager;

int Cylinder::cylinderValue() {
  if (Cylinder* c = cylinder.get()) return c->_value;
  eng::Log::Error("There is no cylinder in the scene; new slices start at 2");
  return 1;
}

void Cylinder::CreationHandler() {
  connections_ +=
      notices::ButtonElement::OnClickAction.Add(static_cast<UpgradableObject*>(this), &UpgradableObject::UpdateColor);
  connections_ += Orvane::OfflineManager::OnGoToOffline.Add(this, &Cylinder::SaveGame);
  time = SaveManager::Load(SaveKeys::LastMergeTime, 0.f);
  cylinder = this;
  height = transform().localScale().y;
  // A new game starts at 1 whatever value is still stored from an earlier run.
  _value = SaveManager::Load(SaveKeys::NewGame, true) ? 1 : SaveManager::Load(SaveKeys::CylinderValue, 1);
  if (_value < 1) _value = 1;  // a hand-edited store must not give a dead cylinder
  UpdateText(false);
}

void Cylinder::Update() {
  if (GameStateManager::CurrentState() == GameState::Game) time += eng::Time::deltaTime();
}

bool Cylinder::Upgrade(int value) {
  if (!UpgradableObject::Upgrade(value)) return false;
  LevelProgression();
  // The argument is the value of the piece merged in, and the popup gets the next one: merging a 5
  // announces 6, while merging a 4 opens nothing.
  if (value > 4) {
    notices::NewMerge::value = value + 1;
    GameStateManager::SetCurrentState(GameState::NewMatch);
  }
  return true;
}

void Cylinder::LevelProgression() {
  LevelProgressionEvent ev;
  ev.LevelCount = LevelManager::CurrentLevel();
  ev.Progress = Pow2(_value);
  ev.Score = ScoreManager::CurrentScore();
  // Whole seconds, cut off rather than rounded: 12.9 is sent as 12. The timer is cleared after
  // sending, so each event covers the time since the merge before it.
  ev.Time = static_cast<int>(time);
  Orvane::AnalyticsManager::SendEvent(ev);
  time = 0;
}

void Cylinder::SaveGame() {
  if (RunIsOver()) {
    // The time is loaded even for a new game, so it has to be zeroed here or the next run would
    // begin with the old one's seconds.
    SaveManager::Save(SaveKeys::LastMergeTime, 0.f);
    return;
  }
  SaveManager::Save(SaveKeys::CylinderValue, _value);
  SaveManager::Save(SaveKeys::LastMergeTime, time.get());
}

}  // namespace ringmerge
