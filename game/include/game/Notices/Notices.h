// The statics through which the board's pieces and the screens meet without including each
// other: the board notices, the pending currency, the value the new-merge popup celebrates, the
// notice that a colour pack was chosen, and the flag that tells a new game from a resumed one.
//
// Each struct carries its owner's name and the owner derives from it, so the members read as
// they always have (`SlicesSpawner::OnInstantiateSlice`, `NewMerge::value`, ...) while a piece
// below the owner reaches them here (`notices::NewMerge::value`). They live for the whole run
// of the framework and survive scene reloads; the framework's teardown puts every one back as
// it was created (no handlers, the values below), so a second game in the process starts fresh.
#pragma once
#include "engine/event.h"
#include "framework/OrvaneContext.h"

namespace ringmerge {

class Slice;

namespace notices {

// The board notices. Everyone connects through the sinks; the raises are these (each raises
// only when the notice has handlers).
struct SlicesSpawner {
 private:
  static inline Orvane::ContextNotice<bool> instantiateSlice_;
  static inline Orvane::ContextNotice<> recalculateSlices_;
  static inline Orvane::ContextNotice<Slice*> destroySlices_;

 public:
  static inline eng::Sink<bool> OnInstantiateSlice{instantiateSlice_};  // the next slice, and every slice's popup check
  static inline eng::Sink<> OnRecalculateSlices{recalculateSlices_};    // the board changed: run a merge pass
  static inline eng::Sink<Slice*> OnDestroySlices{destroySlices_};      // a merged slice is about to be destroyed

  static void RaiseInstantiateSlice(bool isFirstTime) {
    if (!instantiateSlice_.Empty()) instantiateSlice_.Raise(isFirstTime);
  }
  static void RaiseRecalculateSlices() {
    if (!recalculateSlices_.Empty()) recalculateSlices_.Raise();
  }
  static void RaiseDestroySlices(Slice* slice) {
    if (!destroySlices_.Empty()) destroySlices_.Raise(slice);
  }
};

struct CurrencyAnimation {
  // The balance plus what merges earned and the new-merge popup has not paid out yet.
  static inline Orvane::ContextValue<float> lastShownValue{0.f};
};

struct NewMerge {
  // Value exponent of the piece celebrated; written just before the state becomes NewMatch.
  static inline Orvane::ContextValue<int> value{0};
};

struct ButtonElement {
 private:
  static inline Orvane::ContextNotice<> clickAction_;

 public:
  static inline eng::Sink<> OnClickAction{clickAction_};  // the player chose or bought a colour pack
  static void RaiseClickAction() {
    if (!clickAction_.Empty()) clickAction_.Raise();
  }
};

struct SliceStateSaver {
  static inline Orvane::ContextValue<bool> newGame{true};  // no run in progress was found at the last load
};

}  // namespace notices
}  // namespace ringmerge
