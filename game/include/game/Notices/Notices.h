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
#include "framework/OrvaneContext.h"

namespace ringmerge {

class Slice;

namespace notices {

// The board notices; each is raised only when it has handlers.
struct SlicesSpawner {
  static inline Orvane::ContextNotice<bool> OnInstantiateSlice;  // the next slice, and every slice's popup check
  static inline Orvane::ContextNotice<> OnRecalculateSlices;     // the board changed: run a merge pass
  static inline Orvane::ContextNotice<Slice*> OnDestroySlices;   // a merged slice is about to be destroyed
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
  static inline Orvane::ContextNotice<> OnClickAction;  // the player chose or bought a colour pack
};

struct SliceStateSaver {
  static inline Orvane::ContextValue<bool> newGame{true};  // no run in progress was found at the last load
};

}  // namespace notices
}  // namespace ringmerge
