// Relays the contact-begin notices of the collider on its object.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/physics.h"

namespace ringmerge {

class CollisionCallback : public eng::Component {
 public:
  eng::Event<const eng::Collision&> onCollisionCallBack;
  void OnContact(const eng::Contact& n) override {
    if (n.phase == eng::ContactPhase::Enter && n.kind == eng::ContactKind::Collision && n.collision)
      onCollisionCallBack.Raise(*n.collision);
  }
};

}  // namespace ringmerge
