// Opens its scene by uncovering the screen: a full-screen fade out at the first frame.
#pragma once
#include "engine/component.h"
#include "engine/prefab.h"

namespace ringmerge {

class FadeHandler : public eng::Component {
 public:
  const eng::Prefab* fadeTemplate = nullptr;  // the fade preset to play (a registered template)

  void Start() override;  // requests the fade out; a missing template is logged
};

}  // namespace ringmerge
