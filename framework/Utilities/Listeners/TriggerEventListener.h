// Listeners of the board-plane trigger callbacks: each relays the other collider.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/physics.h"
#include "framework/Utilities/Listeners/ListenerSubscriptions.h"

namespace Orvane {

// Base of the board-plane trigger listeners: relays one callback of its object to `TriggerAction`.
class TriggerEventListener : public eng::Component,
                             public ListenerSubscriptions<TriggerEventListener, eng::Collider&> {
 public:
  // Raised with the callback's argument; created holding one do-nothing action.
  eng::StaticEvent<eng::Collider&> TriggerAction;

 protected:
  TriggerEventListener() = default;

 private:
  friend class ListenerSubscriptions<TriggerEventListener, eng::Collider&>;
  eng::Event<eng::Collider&>& ActionField() { return TriggerAction; }
};

// Relays every trigger overlap that begins.
class TriggerEnterListener final : public TriggerEventListener {
 public:
  void OnTriggerEnter(eng::Collider& other) override { TriggerAction.Raise(other); }
};

// Relays every continuing trigger overlap, once per physics step.
class TriggerStayListener final : public TriggerEventListener {
 public:
  void OnTriggerStay(eng::Collider& other) override { TriggerAction.Raise(other); }
};

// Relays every trigger overlap that ends.
class TriggerExitListener final : public TriggerEventListener {
 public:
  void OnTriggerExit(eng::Collider& other) override { TriggerAction.Raise(other); }
};

}  // namespace Orvane
