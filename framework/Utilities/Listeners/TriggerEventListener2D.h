// Listeners of the 2D trigger callbacks: each relays the other 2D collider.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/physics.h"
#include "framework/Utilities/Listeners/ListenerSubscriptions.h"

namespace Orvane {

// Base of the 2D trigger listeners: relays one callback of its object to `TriggerAction2D`.
class TriggerEventListener2D : public eng::Component,
                               public ListenerSubscriptions<TriggerEventListener2D, eng::Collider2D&> {
 public:
  // Raised with the callback's argument; created holding one do-nothing action.
  eng::StaticEvent<eng::Collider2D&> TriggerAction2D;

 protected:
  TriggerEventListener2D() = default;

 private:
  friend class ListenerSubscriptions<TriggerEventListener2D, eng::Collider2D&>;
  eng::Event<eng::Collider2D&>& ActionField() { return TriggerAction2D; }
};

// Relays every 2D trigger overlap that begins.
class TriggerEnterListener2D final : public TriggerEventListener2D {
 public:
  void OnTriggerEnter2D(eng::Collider2D& other) override { TriggerAction2D.Raise(other); }
};

// Relays every continuing 2D trigger overlap, once per physics step.
class TriggerStayListener2D final : public TriggerEventListener2D {
 public:
  void OnTriggerStay2D(eng::Collider2D& other) override { TriggerAction2D.Raise(other); }
};

// Relays every 2D trigger overlap that ends.
class TriggerExitListener2D final : public TriggerEventListener2D {
 public:
  void OnTriggerExit2D(eng::Collider2D& other) override { TriggerAction2D.Raise(other); }
};

}  // namespace Orvane
