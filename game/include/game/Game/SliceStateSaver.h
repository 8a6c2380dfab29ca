// Saves the board's slots at every go-offline notice and rebuilds them at the next load, unless
// the run has failed in the meantime. Owns the flag that tells a new game from a resumed one.
#pragma once
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "game/Notices/Notices.h"

namespace ringmerge {

class SliceHolder;

class SliceStateSaver : public eng::Component, public notices::SliceStateSaver {  // newGame
 public:
  std::vector<eng::Ref<SliceHolder>> sliceHolders;  // every slot once: the save list
  std::vector<int> sliceHolderValuses;              // the slot values as loaded, rewritten at each save

  void Start() override;
  void Initialize();
  void SaveGame();  // go-offline handler
  // The board as it is saved: each slot's value, -1 for empty; a falling slice in the slot it
  // will land in.
  std::vector<int> SlotValues() const;
  void OnUnubscribe(Orvane::GameState gamestate);
  static void DeleteSave();  // "NewGame" = true

 private:
  eng::ScopedConnection offlineSave_;   // the board saver, until the run is lost
  eng::ScopedConnections connections_;  // disconnected with this component
};

}  // namespace ringmerge
