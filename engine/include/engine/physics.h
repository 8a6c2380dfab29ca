// Physics of the board plane: colliders, bodies, contact notices and ray casts.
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
// The 2D world, for the framework's own utilities, is a library of its own: engine/physics2d.h.
//
// Pointers in Collision and RaycastHit are valid during the call that hands them out,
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

// A contact notice of the board-plane world, as seen by one side.
struct Collision {
  Collider* collider = nullptr;    // the other side's collider
  Rigidbody* rigidbody = nullptr;  // the other side's Rigidbody, null when it has none
  // The other side's object: its Rigidbody's object when it has one, else its collider's object.
  Transform* transform = nullptr;
  Object* gameObject = nullptr;
  Vec3 point;  // a world point of the contact; y halfway between the two objects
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
struct ColliderState;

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
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity());
void SyncTransforms();
}  // namespace Physics

}  // namespace eng
