// One press, one transition: a button that starts a transition (a run, a scene reload, a
// closing sequence, a purchase's fold) takes its first press and ignores the others until the
// transition it started has ended.
#pragma once

namespace Orvane {

class TransitionGate {
 public:
  // True when no transition of this gate is running; the caller then starts one and calls End()
  // when it is over. False: a transition is running and the press is to be ignored.
  bool Begin() {
    if (busy_) return false;
    busy_ = true;
    return true;
  }
  void End() { busy_ = false; }
  bool Busy() const { return busy_; }

 private:
  bool busy_ = false;
};

}  // namespace Orvane
