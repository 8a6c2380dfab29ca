// The 2D world, a library of its own over the engine, for the framework's own utilities (its 2D
// contact listeners, explosion forces; the game does not use it). A Box2D world in world (x, y)
// with gravity: Collider2D (circle or box) and Rigidbody2D (dynamic or kinematic, forces, torque).
// Dynamic bodies write their position and rotation about z back into their objects after each step.
// Contacts follow Box2D's rules: at least one dynamic body (kinematic-vs-static pairs do not
// report). Box2D updates contacts before it moves bodies, so a contact made by a body's own motion
// is reported one step after the bodies meet; a contact made by moving an object by hand is
// reported in the next step. Bodies never sleep. Notices mirror the board-plane ones, with the
// other side's Collision2D record; a 2D contact's relative velocity is the one from before the
// step (the impact speed).
//
// Pointers in Collision2D are valid during the call that hands them out, and at the latest until
// the end of the frame.
#pragma once
#include <memory>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "engine/physics.h"

namespace eng {

class Rigidbody2D;
class PhysicsWorld2D;
struct Collider2DState;
struct Rigidbody2DState;

// A contact notice of the 2D world, as seen by one side.
struct Collision2D {
  Collider2D* collider = nullptr;       // the other side's collider
  Collider2D* otherCollider = nullptr;  // this side's collider
  Rigidbody2D* rigidbody = nullptr;     // the other side's body, null when it is static
  Transform* transform = nullptr;       // the other side's object (its body's object, if any)
  Object* gameObject = nullptr;
  Vec2 point;             // a world point of the contact
  Vec2 relativeVelocity;  // other side's velocity minus this side's, at the point
};

// ---------------------------------------------------------------------------------------------
// 2D world
// ---------------------------------------------------------------------------------------------

// Base of the 2D colliders. In the world while enabled and active. It sits on the body of the
// enabled Rigidbody2D of its object or an ancestor (placed where it is relative to that body when
// attached), or else on a static body of its own that follows its object.
class Collider2D : public Component {
 public:
  Collider2D();
  ~Collider2D() override;

  // Read at every step.
  bool isTrigger = false;  // overlaps report trigger notices, no push-back
  float density = 1;       // used for the body's inertia; the body's mass is set on Rigidbody2D
  float friction = 0.4f;
  float bounciness = 0;

  Rigidbody2D* attachedRigidbody() const;  // the enabled Rigidbody2D on this object or an ancestor
  bool inWorld() const;                    // registered with its engine's 2D world

  // Enter the engine's 2D world when enabled; leave it when disabled or destroyed.
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 protected:
  // The collider's one piece for the given scale (the object's world scale; x and y count).
  virtual void BuildShape(Vec3 scale, PlaneShape& out) const = 0;
  void MarkShapeDirty();

 private:
  friend class PhysicsWorld2D;
  std::unique_ptr<Collider2DState> state_;
};

// A 2D circle; the radius scales with the larger of the object's x and y scales. Sizes must be
// above 0 (others are logged and ignored).
class CircleCollider2D : public Collider2D {
 public:
  void SetRadius(float r);
  void SetOffset(Vec2 o);
  float radius() const { return radius_; }
  Vec2 offset() const { return offset_; }

 protected:
  void BuildShape(Vec3 scale, PlaneShape& out) const override;

 private:
  float radius_ = 0.5f;
  Vec2 offset_;
};

// A 2D rectangle of the given size around offset.
class BoxCollider2D : public Collider2D {
 public:
  void SetSize(Vec2 s);
  void SetOffset(Vec2 o);
  Vec2 size() const { return size_; }
  Vec2 offset() const { return offset_; }

 protected:
  void BuildShape(Vec3 scale, PlaneShape& out) const override;

 private:
  Vec2 size_{1, 1};
  Vec2 offset_;
};

// A Box2D body. Dynamic bodies are simulated and move their object; kinematic ones follow it.
// Moving a dynamic body's object by hand teleports the body there at the next step.
class Rigidbody2D : public Component {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  bool isKinematic = false;
  float gravityScale = 1;

  // Continuous force (newtons) and torque, applied over the next step. Ignored (no error) while
  // the body is not in the world.
  void AddForce(Vec2 force);
  void AddTorque(float torque);

  Vec2 position() const;   // the body's position (the object's x, y when not in the world)
  float rotation() const;  // degrees about z
  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);
  float mass() const { return mass_; }
  void SetMass(float m);  // above 0; others are logged and ignored

  // The Box2D body exists while enabled; leaving takes its colliders' fixtures along (they
  // rebuild on bodies of their own at the next step).
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld2D;
  std::unique_ptr<Rigidbody2DState> state_;
  float mass_ = 1;
};

// The 2D world of one engine: engine.Service<PhysicsWorld2D>().
class PhysicsWorld2D : public EngineService {
 public:
  explicit PhysicsWorld2D(Engine& engine);
  ~PhysicsWorld2D() override;
  PhysicsWorld2D(const PhysicsWorld2D&) = delete;
  PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

  // Syncs bodies and colliders with their objects, steps Box2D, writes dynamic bodies back and
  // delivers the notices.
  void FixedStep(float dt) override;
  void OnObjectFreed(Object& obj) override;

  Vec2 gravity() const;
  void SetGravity(Vec2 g);      // default (0, -9.81)
  size_t contactCount() const;  // touching pairs as of the last step

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  void Add(Collider2D& c);
  void Remove(Collider2D& c);
  void Add(Rigidbody2D& rb);
  void Remove(Rigidbody2D& rb);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
