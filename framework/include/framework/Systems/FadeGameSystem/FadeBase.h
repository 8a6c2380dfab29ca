// The component every fade preset carries on its root: it plays the preset's covering and
// uncovering animations and reports their ends to the manager.
#pragma once
#include "engine/component.h"
#include "engine/routine.h"

namespace Orvane {

class FadeBase : public eng::Component {
 public:
  // Starts the covering animation; when it ends, the preset completes ts with true, then calls
  // FadeInDone().
  virtual void StartFadeIn(eng::Signal ts) = 0;
  // Starts the uncovering animation; when it ends, the preset completes ts with true, then calls
  // FadeOutDone().
  virtual void StartFadeOut(eng::Signal ts) = 0;

 protected:
  void FadeInDone();   // reports the end of a fade in to the manager
  void FadeOutDone();  // reports the end of a fade out to the manager
};

}  // namespace Orvane
