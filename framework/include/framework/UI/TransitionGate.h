// One press, one transition: a button that starts a transition (a run, a scene reload, a
// closing sequence, a purchase's fold) takes its first press and ignores the others until the
// transition it started has ended.
//
// Every press a gate ignores is counted (Refusals), so a button's click sound can tell a press
// that did something from one that did nothing.
#pragma once

#include "framework/OrvaneContext.h"

namespace Orvane {

class TransitionGate {
 public:
  // True when no transition of this gate is running; the caller then starts one and calls End()
  // when it is over. False: a transition is running and the press is to be ignored.
  bool Begin() {
    if (!busy_) return busy_ = true;
    ++Counter().refusals;
    return false;
  }
  void End() { busy_ = false; }
  bool Busy() const { return busy_; }
  // Presses ignored by any gate so far (reset with the framework).
  static unsigned long long Refusals() { return Counter().refusals; }

 private:
  struct Count {
    unsigned long long refusals = 0;
  };
  static Count& Counter() { return OrvaneContext::StateOf<Count>(); }
  bool busy_ = false;
};

}  // namespace Orvane
