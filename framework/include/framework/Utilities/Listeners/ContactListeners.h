// The contact listeners: components that relay one contact callback of their object to an
// action field. Four abstract bases, one per column (collision or trigger, board plane or 2D),
// each with its named action field; twelve concrete listeners, each its column's base bound to
// one phase (the contact begins, continues every physics step, or ends).
//
//   base                       action field        relays
//   CollisionEventListener     CollisionAction     the engine's collision record
//   CollisionEventListener2D   CollisionAction2D   the engine's 2D collision record
//   TriggerEventListener       TriggerAction       the other collider
//   TriggerEventListener2D     TriggerAction2D     the other 2D collider
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/physics.h"
#include "engine/physics2d.h"
#include "framework/Utilities/Listeners/ListenerSubscriptions.h"

namespace Orvane {

// What the four bases share: the relay of the notices of one kind, world and phase to the
// action field Self names through a private ActionField() (befriending this class).
template <class Self, class Arg, eng::ContactKind Kind, bool Flat>
class ContactListener : public eng::Component, public ListenerSubscriptions<Self, Arg> {
 public:
  // Relays the notices of its own phase and kind.
  void OnContact(const eng::Contact& n) final {
    if (n.kind != Kind || n.phase != phase_) return;
    const auto* record = Record(n);
    if (!record) return;
    if constexpr (Kind == eng::ContactKind::Collision) {
      static_cast<Self*>(this)->ActionField().Raise(*record);
    } else {
      static_cast<Self*>(this)->ActionField().Raise(*record->collider);
    }
  }

 protected:
  explicit ContactListener(eng::ContactPhase phase) : phase_(phase) {}

 private:
  static auto Record(const eng::Contact& n) {
    if constexpr (Flat) {
      return n.collision2D;
    } else {
      return n.collision;
    }
  }
  eng::ContactPhase phase_;
};

// One phase of a column: the concrete listener.
template <class Base, eng::ContactPhase Phase>
class PhaseListener final : public Base {
 public:
  PhaseListener() : Base(Phase) {}
};

class CollisionEventListener
    : public ContactListener<CollisionEventListener, const eng::Collision&, eng::ContactKind::Collision, false> {
 public:
  eng::StaticEvent<const eng::Collision&> CollisionAction;  // created holding one do-nothing action

 protected:
  using ContactListener::ContactListener;

 private:
  friend ContactListener;
  friend ListenerSubscriptions<CollisionEventListener, const eng::Collision&>;
  eng::Event<const eng::Collision&>& ActionField() { return CollisionAction; }
};

class CollisionEventListener2D
    : public ContactListener<CollisionEventListener2D, const eng::Collision2D&, eng::ContactKind::Collision, true> {
 public:
  eng::StaticEvent<const eng::Collision2D&> CollisionAction2D;  // created holding one do-nothing action

 protected:
  using ContactListener::ContactListener;

 private:
  friend ContactListener;
  friend ListenerSubscriptions<CollisionEventListener2D, const eng::Collision2D&>;
  eng::Event<const eng::Collision2D&>& ActionField() { return CollisionAction2D; }
};

class TriggerEventListener
    : public ContactListener<TriggerEventListener, eng::Collider&, eng::ContactKind::Trigger, false> {
 public:
  eng::StaticEvent<eng::Collider&> TriggerAction;  // created holding one do-nothing action

 protected:
  using ContactListener::ContactListener;

 private:
  friend ContactListener;
  friend ListenerSubscriptions<TriggerEventListener, eng::Collider&>;
  eng::Event<eng::Collider&>& ActionField() { return TriggerAction; }
};

class TriggerEventListener2D
    : public ContactListener<TriggerEventListener2D, eng::Collider2D&, eng::ContactKind::Trigger, true> {
 public:
  eng::StaticEvent<eng::Collider2D&> TriggerAction2D;  // created holding one do-nothing action

 protected:
  using ContactListener::ContactListener;

 private:
  friend ContactListener;
  friend ListenerSubscriptions<TriggerEventListener2D, eng::Collider2D&>;
  eng::Event<eng::Collider2D&>& ActionField() { return TriggerAction2D; }
};

using CollisionEnterListener = PhaseListener<CollisionEventListener, eng::ContactPhase::Enter>;
using CollisionStayListener = PhaseListener<CollisionEventListener, eng::ContactPhase::Stay>;
using CollisionExitListener = PhaseListener<CollisionEventListener, eng::ContactPhase::Exit>;

using CollisionEnterListener2D = PhaseListener<CollisionEventListener2D, eng::ContactPhase::Enter>;
using CollisionStayListener2D = PhaseListener<CollisionEventListener2D, eng::ContactPhase::Stay>;
using CollisionExitListener2D = PhaseListener<CollisionEventListener2D, eng::ContactPhase::Exit>;

using TriggerEnterListener = PhaseListener<TriggerEventListener, eng::ContactPhase::Enter>;
using TriggerStayListener = PhaseListener<TriggerEventListener, eng::ContactPhase::Stay>;
using TriggerExitListener = PhaseListener<TriggerEventListener, eng::ContactPhase::Exit>;

using TriggerEnterListener2D = PhaseListener<TriggerEventListener2D, eng::ContactPhase::Enter>;
using TriggerStayListener2D = PhaseListener<TriggerEventListener2D, eng::ContactPhase::Stay>;
using TriggerExitListener2D = PhaseListener<TriggerEventListener2D, eng::ContactPhase::Exit>;

}  // namespace Orvane
