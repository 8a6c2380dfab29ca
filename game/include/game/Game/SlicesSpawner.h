// The board's conductor: creates the next slice once the board has settled, launches it on a
// tap, keeps the live slices, runs the merge pass and counts the run's play time. Owns the
// three board notices.
#pragma once
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/prefab.h"
#include "framework/OrvaneContext.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "game/Notices/Notices.h"

namespace ringmerge {

class Slice;
class RingsHolder;
class SliceHolder;

class SlicesSpawner : public eng::Component, public notices::SlicesSpawner {  // the board notices
 public:
  const eng::Prefab* sliceTemplate = nullptr;  // what a new slice is made from
  eng::Ref<RingsHolder> ringsHolder;
  float time = 0;      // seconds of Game during the current run
  float coolDown = 1;  // seconds until a tap is accepted again
  int i = 0;           // name of the next slice

  RingsHolder* GetRingsHolder() const { return ringsHolder.get(); }  // the board
  Slice* CurrentSlice() const;
  const std::vector<eng::Ref<Slice>>& slices() const { return slices_; }
  float Distance() const;  // spawn point to board centre

  void Awake() override;

  void Handle(Orvane::GameState gamestate);
  void InstantiateSlice(bool isFirsTime);
  void GetOtherSlice();
  void AddToList(Slice* slice);
  void RemoveSlice(Slice* slice);
  void SetCurrentSliceNull() { currentSlice_.reset(); }
  void RecalculateSlices();  // one merge pass
  void Save();               // go-offline handler

 private:
  eng::Routine Update1();
  std::vector<eng::Ref<Slice>> slices_;
  eng::Ref<Slice> currentSlice_;
  int keptSlice_ = 0;  // the resumed run's waiting slice, not yet drawn again (0: none)
  eng::RoutineHandle update1_;

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

}  // namespace ringmerge
