// Saves the board's slots at every go-offline notice and rebuilds them at the next load, unless
// the run has failed in the meantime. Owns the flag that tells a new game from a resumed one.
#pragma once
#include <vector>

#include "engine/component.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "game/Notices/Notices.h"

namespace ringmerge {

class SliceHolder;

class SliceStateSaver : public eng::Component, public notices::SliceStateSaver {  // newGame
 public:
  std::vector<eng::Ref<SliceHolder>> sliceHolders;  // every slot once: the save list
  std::vector<int> sliceHolderValuses;              // the slot values as loaded, rewritten at each save

  void Start() override;
  void OnDestroy() override;
  void Initialize();
  void SaveGame();  // go-offline handler
  void OnUnubscribe(Orvane::GameState gamestate);
  static void DeleteSave();  // "NewGame" = true
};

}  // namespace ringmerge
