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

 protected:
  CollisionEventListener() = default;

 private:
  friend class ListenerSubscriptions<CollisionEventListener, const eng::Collision&>;
  eng::Event<const eng::Collision&>& ActionField() { return CollisionAction; }
};

// Relays every contact that begins.
class CollisionEnterListener final : public CollisionEventListener {
 public:
  void OnCollisionEnter(const eng::Collision& other) override { CollisionAction.Raise(other); }
};

// Relays every continuing contact, once per physics step.
class CollisionStayListener final : public CollisionEventListener {
 public:
  void OnCollisionStay(const eng::Collision& other) override { CollisionAction.Raise(other); }
};

// Relays every contact that ends.
class CollisionExitListener final : public CollisionEventListener {
 public:
  void OnCollisionExit(const eng::Collision& other) override { CollisionAction.Raise(other); }
};

}  // namespace Orvane
