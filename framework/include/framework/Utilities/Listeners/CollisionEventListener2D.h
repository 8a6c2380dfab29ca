// Listeners of the 2D collision callbacks: each relays the engine's 2D collision record.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/physics2d.h"
#include "framework/Utilities/Listeners/ListenerSubscriptions.h"

namespace Orvane {

// Base of the 2D collision listeners: relays one callback of its object to `CollisionAction2D`.
class CollisionEventListener2D : public eng::Component,
                                 public ListenerSubscriptions<CollisionEventListener2D, const eng::Collision2D&> {
 public:
  // Raised with the callback's argument; created holding one do-nothing action.
  eng::StaticEvent<const eng::Collision2D&> CollisionAction2D;
  // Relays the notices of its own phase and kind.
  void OnContact(const eng::Contact& n) final {
    if (n.kind == eng::ContactKind::Collision && n.collision2D && n.phase == phase_)
      CollisionAction2D.Raise(*n.collision2D);
  }

 protected:
  explicit CollisionEventListener2D(eng::ContactPhase phase) : phase_(phase) {}

 private:
  eng::ContactPhase phase_;
  friend class ListenerSubscriptions<CollisionEventListener2D, const eng::Collision2D&>;
  eng::Event<const eng::Collision2D&>& ActionField() { return CollisionAction2D; }
};

// Relays every 2D contact that begins.
class CollisionEnterListener2D final : public CollisionEventListener2D {
 public:
  CollisionEnterListener2D() : CollisionEventListener2D(eng::ContactPhase::Enter) {}
};

// Relays every continuing 2D contact, once per physics step.
class CollisionStayListener2D final : public CollisionEventListener2D {
 public:
  CollisionStayListener2D() : CollisionEventListener2D(eng::ContactPhase::Stay) {}
};

// Relays every 2D contact that ends.
class CollisionExitListener2D final : public CollisionEventListener2D {
 public:
  CollisionExitListener2D() : CollisionEventListener2D(eng::ContactPhase::Exit) {}
};

}  // namespace Orvane
