// A soft-currency label. Also owns the pending currency: the balance plus what merges earned
// and the new-merge popup has not paid out yet.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/ui.h"
#include "game/Notices/Notices.h"

namespace ringmerge {

class CurrencyAnimation : public eng::Component, public notices::CurrencyAnimation {  // lastShownValue
 public:
  eng::Ref<eng::Text> text;

  void Awake() override;
  void OnEnable() override;
  void UpdateCurrency(float amount, float deltaamount);

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

}  // namespace ringmerge
