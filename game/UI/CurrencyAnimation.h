// Soft-currency label; owns the pending currency that merges feed and the popup pays out.
#pragma once
#include "engine/component.h"

namespace ringmerge {

class CurrencyAnimation : public eng::Component {
 public:
  // The balance plus what merges earned and the new-merge popup has not paid out yet.
  static inline float lastShownValue = 0;
};

}  // namespace ringmerge
