// Listeners of the 2D collision callbacks: each relays the engine's 2D collision record.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/physics.h"
#include "framework/Utilities/Listeners/ListenerSubscriptions.h"

namespace Orvane {

// Base of the 2D collision listeners: relays one callback of its object to `CollisionAction2D`.
class CollisionEventListener2D : public eng::Component,
                                 public ListenerSubscriptions<CollisionEventListener2D, const eng::Collision2D&> {
 public:
  // Raised with the callback's argument; created holding one do-nothing action.
  eng::StaticEvent<const eng::Collision2D&> CollisionAction2D;

 protected:
  CollisionEventListener2D() = default;

 private:
  friend class ListenerSubscriptions<CollisionEventListener2D, const eng::Collision2D&>;
  eng::Event<const eng::Collision2D&>& ActionField() { return CollisionAction2D; }
};

// Relays every 2D contact that begins.
class CollisionEnterListener2D final : public CollisionEventListener2D {
 public:
  void OnCollisionEnter2D(const eng::Collision2D& other) override { CollisionAction2D.Raise(other); }
};

// Relays every continuing 2D contact, once per physics step.
class CollisionStayListener2D final : public CollisionEventListener2D {
 public:
  void OnCollisionStay2D(const eng::Collision2D& other) override { CollisionAction2D.Raise(other); }
};

// Relays every 2D contact that ends.
class CollisionExitListener2D final : public CollisionEventListener2D {
 public:
  void OnCollisionExit2D(const eng::Collision2D& other) override { CollisionAction2D.Raise(other); }
};

}  // namespace Orvane
