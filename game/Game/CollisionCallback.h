// Relays the contact-begin notices of the collider on its object.
#pragma once
#include "engine/component.h"
#include "engine/event.h"
#include "engine/physics.h"

namespace ringmerge {

class CollisionCallback : public eng::Component {
 public:
  eng::Event<const eng::Collision&> onCollisionCallBack;
  void OnCollisionEnter(const eng::Collision& c) override { onCollisionCallBack.Raise(c); }
};

}  // namespace ringmerge
