// Listeners of the board-plane collision callbacks: each relays the engine's collision record.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/physics.h"
#include "framework/Utilities/Listeners/ListenerSubscriptions.h"

namespace Orvane {

// Base of the board-plane collision listeners: relays one callback of its object to `CollisionAction`.
class CollisionEventListener : public eng::Component,
                               public ListenerSubscriptions<CollisionEventListener, const eng::Collision&> {
 public:
  // Raised with the callback's argument; created holding one do-nothing action.
  eng::StaticEvent<const eng::Collision&> CollisionAction;
  // Relays the notices of its own phase and kind.
  void OnContact(const eng::Contact& n) final {
    if (n.kind == eng::ContactKind::Collision && n.collision && n.phase == phase_) CollisionAction.Raise(*n.collision);
  }

 protected:
  explicit CollisionEventListener(eng::ContactPhase phase) : phase_(phase) {}

 private:
  eng::ContactPhase phase_;
  friend class ListenerSubscriptions<CollisionEventListener, const eng::Collision&>;
  eng::Event<const eng::Collision&>& ActionField() { return CollisionAction; }
};

// Relays every contact that begins.
class CollisionEnterListener final : public CollisionEventListener {
 public:
  CollisionEnterListener() : CollisionEventListener(eng::ContactPhase::Enter) {}
};

// Relays every continuing contact, once per physics step.
class CollisionStayListener final : public CollisionEventListener {
 public:
  CollisionStayListener() : CollisionEventListener(eng::ContactPhase::Stay) {}
};

// Relays every contact that ends.
class CollisionExitListener final : public CollisionEventListener {
 public:
  CollisionExitListener() : CollisionEventListener(eng::ContactPhase::Exit) {}
};

}  // namespace Orvane
