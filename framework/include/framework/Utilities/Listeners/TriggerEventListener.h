// Listeners of the board-plane trigger callbacks: each relays the other collider.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/physics.h"
#include "framework/Utilities/Listeners/ListenerSubscriptions.h"

namespace Orvane {

// Base of the board-plane trigger listeners: relays one callback of its object to `TriggerAction`.
class TriggerEventListener : public eng::Component, public ListenerSubscriptions<TriggerEventListener, eng::Collider&> {
 public:
  // Raised with the callback's argument; created holding one do-nothing action.
  eng::StaticEvent<eng::Collider&> TriggerAction;
  // Relays the notices of its own phase and kind.
  void OnContact(const eng::Contact& n) final {
    if (n.kind == eng::ContactKind::Trigger && n.collision && n.phase == phase_)
      TriggerAction.Raise(*n.collision->collider);
  }

 protected:
  explicit TriggerEventListener(eng::ContactPhase phase) : phase_(phase) {}

 private:
  eng::ContactPhase phase_;
  friend class ListenerSubscriptions<TriggerEventListener, eng::Collider&>;
  eng::Event<eng::Collider&>& ActionField() { return TriggerAction; }
};

// Relays every trigger overlap that begins.
class TriggerEnterListener final : public TriggerEventListener {
 public:
  TriggerEnterListener() : TriggerEventListener(eng::ContactPhase::Enter) {}
};

// Relays every continuing trigger overlap, once per physics step.
class TriggerStayListener final : public TriggerEventListener {
 public:
  TriggerStayListener() : TriggerEventListener(eng::ContactPhase::Stay) {}
};

// Relays every trigger overlap that ends.
class TriggerExitListener final : public TriggerEventListener {
 public:
  TriggerExitListener() : TriggerEventListener(eng::ContactPhase::Exit) {}
};

}  // namespace Orvane
