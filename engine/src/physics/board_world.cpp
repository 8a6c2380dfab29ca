/*
 * Keeps the lists of colliders and bodies and runs the fixed step that moves bodies and reports
 * contacts. A step moves the bodies, syncs colliders, detects touching pairs and compares them
 * with the previous step's to form enter, stay and exit notices. Joining or leaving marks the
 * world stale, so the next query syncs first.
 */
#include "board_world.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Board-plane world
// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() {
  // Colliders may outlive the world: a null pointer keeps their destructors from calling back into
  // it.
  for (Collider* c : impl_->colliders) {
    c->state_->world = nullptr;
    c->state_->shapes.clear();
    c->state_->boxes.clear();
    c->state_->proxy = b2_nullNode;
  }
  for (Rigidbody* rb : impl_->bodies) rb->world_ = nullptr;
}

void PhysicsWorld::Add(Collider& c) {
  ColliderState& st = *c.state_;
  if (st.world) return;
  st.world = this;
  // Each joining takes a new serial, so a collider enabled again goes to the end of the order and
  // forms new pair keys.
  st.serial = impl_->nextSerial++;
  st.dirty = true;
  impl_->colliders.push_back(&c);
  impl_->stale = true;
}

void PhysicsWorld::Remove(Collider& c) {
  ColliderState& st = *c.state_;
  if (st.world != this) return;
  impl_->DropShapes(c);
  st.world = nullptr;
  std::erase(impl_->colliders, &c);
  impl_->stale = true;
  // Pairs dropped here are gone before the next step compares, so they produce no Exit notice.
  std::erase_if(impl_->touching, [&](const auto& kv) { return kv.second.a == &c || kv.second.b == &c; });
}

void PhysicsWorld::Add(Rigidbody& rb) {
  if (rb.world_) return;
  rb.world_ = this;
  impl_->bodies.push_back(&rb);
  impl_->stale = true;  // colliders may now belong to it
}

void PhysicsWorld::Remove(Rigidbody& rb) {
  if (rb.world_ != this) return;
  rb.world_ = nullptr;
  std::erase(impl_->bodies, &rb);
  impl_->stale = true;
}

void PhysicsWorld::OnObjectFreed(Object& obj) {
  // Loops over a copy because Remove erases from the list itself.
  for (Collider* c : std::vector<Collider*>(impl_->colliders))
    if (&c->gameObject() == &obj) Remove(*c);
  for (Rigidbody* rb : std::vector<Rigidbody*>(impl_->bodies))
    if (&rb->gameObject() == &obj) Remove(*rb);
}

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }
void PhysicsWorld::MarkStale() { impl_->stale = true; }

void PhysicsWorld::FixedStep(float dt) {
  Impl& w = *impl_;
  for (Rigidbody* rb : w.bodies) {
    if (!rb->IsAlive() || rb->isKinematic || !rb->enabled()) continue;
    if (rb->velocity == Vec3{}) continue;
    Transform& t = rb->transform();
    // Velocity is per second: 2 along x with dt 0.02 moves the body 0.04.
    t.SetPosition(t.position() + rb->velocity * dt);
  }
  w.SyncForStep();
  auto now = w.Detect();

  std::vector<Impl::Notice> enters, stays, exits;
  for (auto& [key, pair] : now) {
    auto it = w.touching.find(key);
    if (it != w.touching.end()) pair.trigger = it->second.trigger;  // keeps the kind it began with
    auto& list = it == w.touching.end() ? enters : stays;
    list.push_back(
        {it == w.touching.end() ? ContactPhase::Enter : ContactPhase::Stay, pair.trigger, pair.a, pair.b, pair.point});
  }
  // An ended pair has no current contact, so its notice carries the point from the last step it
  // touched.
  for (auto& [key, pair] : w.touching)
    if (!now.count(key)) exits.push_back({ContactPhase::Exit, pair.trigger, pair.a, pair.b, pair.point});
  // Stored before delivery, so a handler that removes a collider erases its pairs from the new
  // map.
  w.touching = std::move(now);

  // Handlers run from here on: they may free nothing, but may destroy, disable or move anything.
  for (auto* list : {&enters, &stays, &exits})
    for (const auto& n : *list) Impl::Deliver(n);
}

}  // namespace eng
