// Physics: colliders, bodies, contact notices and ray casts, in two worlds.
//
// Board-plane world (the "3D" one). The game lives in the horizontal plane, so a collider is a
// set of convex pieces in world (x, z); height (y) plays no part in contacts or ray casts. A
// collider's pieces come from its object's transform: position, rotation about y and scale (a tilt
// about x or z is not taken into account). The world does no collision response: it reports which
// colliders overlap, and never pushes anything apart.
//
//   - Every collider follows its object. Before each physics step (and before each ray cast) the
//     world moves each collider to where its object is now, so colliders under a moving or turning
//     parent follow it; colliders without a Rigidbody are "static" only in the sense that they do
//     not make contacts among themselves.
//   - A contact exists while two colliders overlap and at least one of them has a Rigidbody (on
//     its own object or an ancestor). Colliders attached to the same Rigidbody never touch.
//     Kinematic-vs-static and kinematic-vs-kinematic pairs report like any other.
//   - Detection: after each fixed step's FixedUpdate round, the world queries a dynamic tree of
//     every piece's bounds with the pieces of each collider that has a Rigidbody, and tests the
//     candidates exactly (polygons carry Box2D's skin of 0.01, so they count as touching from
//     that close). A contact begins on the first step in which the pieces overlap; a piece
//     moving faster than its own width per step can pass through another unseen.
//   - Notices: one OnContact per side with its phase (Enter/Stay/Exit) and kind (Collision, or
//     Trigger when either collider is a trigger) and the other side's Collision record; they go
//     to every live component (enabled or not) of each collider's object, and of its
//     Rigidbody's object when that is another one. They are delivered after the detection of the
//     step, in the order the pairs were first registered, begins first, then continuing contacts,
//     then ends. Handlers may destroy, disable or move anything: once either collider of a
//     notice has been destroyed, the listeners that have not heard it yet never do.
//   - A collider that leaves the world (disabled, its object deactivated, destroyed or freed)
//     ends its contacts silently: no Exit notice is sent for it to either side.
//
// 2D world. A Box2D world in world (x, y) with gravity, for the framework's own utilities:
// Collider2D (circle or box) and Rigidbody2D (dynamic or kinematic, forces, torque). Dynamic
// bodies write their position and rotation about z back into their objects after each step.
// Contacts follow Box2D's rules: at least one dynamic body (kinematic-vs-static pairs do not
// report). Box2D updates contacts before it moves bodies, so a contact made by a body's own motion
// is reported one step after the bodies meet; a contact made by moving an object by hand is
// reported in the next step. Bodies never sleep. Notices mirror the board-plane ones, with the
// other side's Collision2D record; a 2D contact's relative velocity is the one from before the
// step (the impact speed).
//
// Pointers in Collision, Collision2D and RaycastHit are valid during the call that hands them out,
// and at the latest until the end of the frame.
#pragma once
#include <limits>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/math.h"

namespace eng {

struct Mesh;
class Rigidbody;
class Rigidbody2D;

// A contact notice of the board-plane world, as seen by one side.
struct Collision {
  Collider* collider = nullptr;    // the other side's collider
  Rigidbody* rigidbody = nullptr;  // the other side's Rigidbody, null when it has none
  // The other side's object: its Rigidbody's object when it has one, else its collider's object.
  Transform* transform = nullptr;
  Object* gameObject = nullptr;
  Vec3 point;  // a world point of the contact; y halfway between the two objects
};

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

// What a board-plane ray struck.
struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's Rigidbody, null when it has none
  Transform* transform = nullptr;  // the Rigidbody's object when there is one, else the collider's
  Vec3 point;                      // at the ray origin's height
  Vec3 normal;                     // of the struck edge, in the plane
  float distance = 0;              // from the origin, measured in the plane
};

// One convex piece of a collider in its plane, in the collider's own space with its scale applied:
// a polygon of 3 to 8 points when `polygon` is not empty, else a circle (center, radius).
struct PlaneShape {
  std::vector<Vec2> polygon;
  Vec2 center;
  float radius = 0;
};

class PhysicsWorld;
class PhysicsWorld2D;
struct ColliderState;
struct Collider2DState;
struct Rigidbody2DState;

// ---------------------------------------------------------------------------------------------
// Board-plane world
// ---------------------------------------------------------------------------------------------

// Base of the board-plane colliders. In the world while enabled and active.
class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;  // overlaps report trigger notices and ray casts pass through it

  Rigidbody* attachedRigidbody() const;  // the enabled Rigidbody on this object or an ancestor
  size_t shapeCount() const;             // convex pieces in the world, for the object's scale now
  bool inWorld() const;                  // registered with its engine's world

  // Enter the engine's world when enabled; leave it when disabled or destroyed.
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 protected:
  // The collider's pieces for the given scale (the object's world scale). Called when the collider
  // enters the world, after MarkShapeDirty and when its scale changes.
  virtual void BuildShapes(Vec3 scale, std::vector<PlaneShape>& out) const = 0;
  void MarkShapeDirty();  // rebuild the pieces at the next sync

 private:
  friend class PhysicsWorld;
  std::unique_ptr<ColliderState> state_;
};

// A collider made of a mesh's triangles, projected onto the plane (x, z). Degenerate triangles
// (no area, or sides shorter than the physics tolerance) are skipped.
class MeshCollider : public Collider {
 public:
  // Take a mesh; the pieces are made from its contents at the next sync and replace the old ones.
  // Later changes to the mesh's contents need another SetMesh. Null clears the collider.
  void SetMesh(std::shared_ptr<Mesh> mesh);
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }

 protected:
  void BuildShapes(Vec3 scale, std::vector<PlaneShape>& out) const override;

 private:
  std::shared_ptr<Mesh> mesh_;
};

// A circle in the plane. The radius scales with the largest of the object's three scales.
// Sizes must be above 0 (others are logged and ignored); a scale of zero empties the collider.
class SphereCollider : public Collider {
 public:
  void SetRadius(float r);
  void SetCenter(Vec3 c);  // in the object's space
  float radius() const { return radius_; }
  Vec3 center() const { return center_; }

 protected:
  void BuildShapes(Vec3 scale, std::vector<PlaneShape>& out) const override;

 private:
  float radius_ = 0.5f;
  Vec3 center_;
};

// A rectangle in the plane: size.x by size.z, around center, in the object's space.
class BoxCollider : public Collider {
 public:
  void SetSize(Vec3 s);
  void SetCenter(Vec3 c);
  Vec3 size() const { return size_; }
  Vec3 center() const { return center_; }

 protected:
  void BuildShapes(Vec3 scale, std::vector<PlaneShape>& out) const override;

 private:
  Vec3 size_ = Vec3::One();
  Vec3 center_;
};

// Makes the colliders of its object and descendants report contacts. A kinematic body is moved by
// whoever moves its object. A dynamic one also moves its object by `velocity` at every step (there
// is no gravity and no push-back in this world).
class Rigidbody : public Component {
 public:
  bool isKinematic = false;
  Vec3 velocity;  // units per second, applied to a dynamic body's object at every step

  // Registered with the world while enabled (only needed for `velocity`; colliders find their
  // body through the object tree).
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
};

// The board-plane world of one engine: engine.Service<PhysicsWorld>().
class PhysicsWorld : public EngineService {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Moves dynamic bodies, syncs every collider, detects overlaps and delivers the notices.
  void FixedStep(float dt) override;
  void OnObjectFreed(Object& obj) override;

  // Closest non-trigger collider along the ray, in the plane (the direction is projected on it;
  // a vertical ray strikes nothing). A collider whose pieces contain the origin is passed over.
  // maxDistance is measured in the plane. Syncs the colliders first.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity());
  // Brings every collider to where its object is now (done before each step and ray cast).
  void SyncTransforms();

  size_t colliderCount() const;  // colliders in the world
  size_t contactCount() const;   // touching pairs as of the last step

 private:
  friend class Collider;
  friend class Rigidbody;
  void MarkStale();  // a collider's shape changed: the next query syncs
  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& rb);
  void Remove(Rigidbody& rb);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

namespace Physics {
// Ray cast in the current engine's board-plane world; see PhysicsWorld::Raycast.
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity());
void SyncTransforms();
}  // namespace Physics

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
  bool inWorld() const;  // registered with its engine's 2D world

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

  Vec2 position() const;  // the body's position (the object's x, y when not in the world)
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
  void SetGravity(Vec2 g);  // default (0, -9.81)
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
