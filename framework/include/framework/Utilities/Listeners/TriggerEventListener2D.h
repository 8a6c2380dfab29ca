// Listeners of the 2D trigger callbacks: each relays the other 2D collider.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/physics2d.h"
#include "framework/Utilities/Listeners/ListenerSubscriptions.h"

namespace Orvane {

// Base of the 2D trigger listeners: relays one callback of its object to `TriggerAction2D`.
class TriggerEventListener2D : public eng::Component,
                               public ListenerSubscriptions<TriggerEventListener2D, eng::Collider2D&> {
 public:
  // Raised with the callback's argument; created holding one do-nothing action.
  eng::StaticEvent<eng::Collider2D&> TriggerAction2D;
  // Relays the notices of its own phase and kind.
  void OnContact(const eng::Contact& n) final {
    if (n.kind == eng::ContactKind::Trigger && n.collision2D && n.phase == phase_)
      TriggerAction2D.Raise(*n.collision2D->collider);
  }

 protected:
  explicit TriggerEventListener2D(eng::ContactPhase phase) : phase_(phase) {}

 private:
  eng::ContactPhase phase_;
  friend class ListenerSubscriptions<TriggerEventListener2D, eng::Collider2D&>;
  eng::Event<eng::Collider2D&>& ActionField() { return TriggerAction2D; }
};

// Relays every 2D trigger overlap that begins.
class TriggerEnterListener2D final : public TriggerEventListener2D {
 public:
  TriggerEnterListener2D() : TriggerEventListener2D(eng::ContactPhase::Enter) {}
};

// Relays every continuing 2D trigger overlap, once per physics step.
class TriggerStayListener2D final : public TriggerEventListener2D {
 public:
  TriggerStayListener2D() : TriggerEventListener2D(eng::ContactPhase::Stay) {}
};

// Relays every 2D trigger overlap that ends.
class TriggerExitListener2D final : public TriggerEventListener2D {
 public:
  TriggerExitListener2D() : TriggerEventListener2D(eng::ContactPhase::Exit) {}
};

}  // namespace Orvane
