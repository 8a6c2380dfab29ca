// One colour-pack button of the shop.
#pragma once
#include "engine/component.h"
#include "engine/event.h"

namespace ringmerge {

class ButtonElement : public eng::Component {
 public:
  // Raised whenever the player chooses or buys a colour pack.
  static inline eng::Event<> OnClickAction;
};

}  // namespace ringmerge
