#include "game/Game/SliceStateSaver.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "game/Game/CylinderRotation/RingsHolder.h"
#include "game/Game/CylinderRotation/SliceHolder.h"
#include "game/Game/RunOver.h"
#include "game/Game/Slice.h"
#include "game/Game/SlicesSpawner.h"
#include "game/Managers/SaveKeys.h"

namespace ringmerge {

using Orvane::GameState;
using Orvane::GameStateManager;
using Orvane::SaveManager;

namespace {
constexpr int kHighestValue = 30;  // 2^30 still fits the label's 32-bit number
}

void SliceStateSaver::Start() {
  newGame = SaveManager::Load(SaveKeys::NewGame, true);
  sliceHolderValuses = SaveManager::Load(SaveKeys::Slice, std::vector<int>(sliceHolders.size(), 0));
  // A saved list of another length (an older board, or an edited store) keeps what fits and
  // leaves the rest of the slots empty instead of reading past the list.
  if (sliceHolderValuses.size() != sliceHolders.size()) {
    eng::Log::Warning("The saved board has " + std::to_string(sliceHolderValuses.size()) + " slots, the board " +
                      std::to_string(sliceHolders.size()) + "; the missing ones start empty");
    sliceHolderValuses.resize(sliceHolders.size(), -1);
  }
  Initialize();
  offlineSave_ = Orvane::OfflineManager::OnGoToOffline.Add(this, &SliceStateSaver::SaveGame);
  connections_ += GameStateManager::OnGameStateChange.Add(this, &SliceStateSaver::OnUnubscribe);
}

void SliceStateSaver::Initialize() {
  if (newGame) return;
  for (size_t i = 0; i < sliceHolders.size(); ++i) {
    int v = sliceHolderValuses[i];
    if (v < 1) continue;
    if (v > kHighestValue) {
      eng::Log::Error("A saved slice value of " + std::to_string(v) + " is out of range; it is restored as " +
                      std::to_string(kHighestValue));
      v = kHighestValue;
    }
    sliceHolders[i]->Initialize(v);
  }
}

void SliceStateSaver::SaveGame() {
  // A run is in progress in play and under the new-merge popup alike: leaving at either moment
  // keeps it (the popup itself is not reopened; its payout has already been made).
  const GameState state = GameStateManager::CurrentState();
  if (state == GameState::Game || state == GameState::NewMatch) SaveManager::Save(SaveKeys::NewGame, false);
  sliceHolderValuses = SlotValues();
  SaveManager::Save(SaveKeys::Slice, sliceHolderValuses);
}

std::vector<int> SliceStateSaver::SlotValues() const {
  // A slice being absorbed is an empty slot (its value lives on in what absorbs it); a launched
  // slice that has not landed yet is in no slot.
  std::vector<int> values(sliceHolders.size(), -1);
  for (size_t i = 0; i < sliceHolders.size(); ++i)
    if (Slice* s = sliceHolders[i]->HaveSlice() ? sliceHolders[i]->CurrentSlice() : nullptr) values[i] = s->Value();
  // A slice falling inward has left its slot and not reached the next: it is in the slot it
  // will take, or leaving mid-fall would lose it.
  auto* spawner = engine().FindObjectOfType<SlicesSpawner>();
  if (RingsHolder* rings = spawner ? spawner->GetRingsHolder() : nullptr) {
    std::vector<Slice*> falling;
    for (const auto& s : spawner->slices())
      if (s && s->isMoving && !s->isFirstTime && s->Value() >= 1) falling.push_back(s.get());
    for (const RingsHolder::Landing& l : rings->PlanLandings(falling)) {
      auto at = std::find(sliceHolders.begin(), sliceHolders.end(), l.slot);
      if (at != sliceHolders.end()) values[static_cast<size_t>(at - sliceHolders.begin())] = l.slice->Value();
    }
  }
  return values;
}

void SliceStateSaver::OnUnubscribe(GameState gamestate) {
  if (RunIsOver(gamestate)) offlineSave_.Disconnect();
}

void SliceStateSaver::DeleteSave() { SaveManager::Save(SaveKeys::NewGame, true); }

}  // namespace ringmerge
