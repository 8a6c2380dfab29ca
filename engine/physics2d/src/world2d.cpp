// The 2D world over Box2D: bodies and colliders of the 2D components, stepped at the fixed rate,
// with their contacts delivered to both sides' objects.
//
// Sections: 2D state (what each component keeps of its Box2D body and the world's Impl) / 2D
// components / 2D world.
#include "engine/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/physics_shapes.h"

namespace eng {

using namespace physics_detail;

namespace {

// The 2D world: world (x, y), angle about z.
b2Transform Pose2D(const Transform& t) {
  // The angle is that of the object's x axis seen in the xy plane, so a tilt out of the plane
  // leaves just its projection. A quarter turn about z takes Right to (0, 1, 0), and atan2(1, 0)
  // gives pi / 2.
  const Vec3 p = t.position();
  const Vec3 r = t.rotation() * Vec3::Right();
  return b2Transform(b2Vec2(p.x, p.y), b2Rot(std::atan2(r.y, r.x)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 2D state
// ---------------------------------------------------------------------------------------------

struct Collider2DState {
  PhysicsWorld2D* world = nullptr;
  // Handed out afresh by each Add, so a collider that leaves and comes back forms new pair keys
  // and its contacts begin again with Enter.
  unsigned long long serial = 0;
  b2Body* body = nullptr;  // the body its fixture is on
  b2Fixture* fixture = nullptr;
  bool ownBody = false;  // body is its own static one
  // Null while the fixture is on the collider's own static body. SyncColliders compares it with
  // the current attachedRigidbody() to notice that a body came, went or changed.
  Rigidbody2D* builtFor = nullptr;
  Vec3 builtScale;
  bool built = false;
  bool dirty = true;
  // Limits the error to one per collider: it stays set after the pose recovers.
  bool badPoseLogged = false;
};

struct Rigidbody2DState {
  PhysicsWorld2D* world = nullptr;
  b2Body* body = nullptr;
  b2Transform written = Identity();  // the object's pose as the world last left it
  // Set wherever Box2D has recomputed the body's mass from its fixtures, or must do so; ApplyMass
  // then puts mass_ back.
  bool massDirty = true;
  // Motion before the last step, for the impact velocity of the contacts it began.
  b2Vec2 velocity{0, 0};
  float angularVelocity = 0;
  b2Vec2 center{0, 0};
};

struct PhysicsWorld2D::Impl {
  struct Pair {
    Collider2D* a = nullptr;  // lower serial
    Collider2D* b = nullptr;
    bool trigger = false;
    b2Vec2 point{0, 0};
    b2Vec2 velA{0, 0}, velB{0, 0};  // of each side at the point, before the step
  };
  // The pair holds raw pointers, so the two Refs are what tells whether both colliders still exist
  // by the time the notice is delivered.
  struct Notice {
    ContactPhase phase;
    Pair pair;
    Ref<Collider2D> a, b;
  };

  explicit Impl(Engine& e) : engine(e), world(b2Vec2(0.f, -9.81f)) { world.SetAllowSleeping(false); }

  Engine& engine;
  b2World world;
  std::vector<Collider2D*> colliders;
  std::vector<Rigidbody2D*> bodies;
  unsigned long long nextSerial = 1;
  // The pairs found by the last step, the baseline that tells Enter, Stay and Exit apart.
  // Remove(Collider2D&) erases a leaving collider's pairs, so the pointers in here do not dangle.
  std::map<PairKey, Pair> touching;

  static Collider2DState& S(Collider2D& c) { return *c.state_; }
  static Rigidbody2DState& S(Rigidbody2D& rb) { return *rb.state_; }

  // A fixture on a rigidbody's body is destroyed alone, as the body belongs to the Rigidbody2D; a
  // static body of the collider's own goes as a whole. Also fine when nothing was built or the
  // shape failed, since each pointer is tested first.
  void DropFixture(Collider2D& c) {
    Collider2DState& st = S(c);
    if (st.fixture && st.body && !st.ownBody) {
      st.body->DestroyFixture(st.fixture);
      if (st.builtFor) S(*st.builtFor).massDirty = true;
    }
    if (st.ownBody && st.body) world.DestroyBody(st.body);  // takes its fixture along
    st.fixture = nullptr;
    st.body = nullptr;
    st.ownBody = false;
    st.builtFor = nullptr;
    st.built = false;
  }

  void Rebuild(Collider2D& c, Rigidbody2D* rb, Vec3 scale, const b2Transform& pose) {
    Collider2DState& st = S(c);
    DropFixture(c);
    PlaneShape piece;
    c.BuildShape(scale, piece);
    b2Transform rel = Identity();
    if (rb) {
      st.body = S(*rb).body;
      // The collider's pose in the body's frame, which is baked into the shape. With an unrotated
      // body at (2, 0) and the collider at (3, 1), rel is at (1, 1). The body must already be at
      // its synced pose, or the offset would be wrong.
      rel = b2MulT(st.body->GetTransform(), pose);
    } else {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = pose.p;
      def.angle = pose.q.GetAngle();
      st.body = world.CreateBody(&def);
      st.ownBody = true;
    }
    st.builtFor = rb;
    st.builtScale = scale;
    // Marked as built before the shape is known to be valid, so a shape that MakeShape rejects is
    // not tried again at every step, but at the next change of shape, scale or body.
    st.built = true;
    st.dirty = false;
    auto shape = MakeShape(piece, rel, c.name());
    if (!shape) return;
    b2FixtureDef fd;
    fd.shape = shape.get();
    fd.density = c.density;
    fd.friction = c.friction;
    fd.restitution = c.bounciness;
    fd.isSensor = c.isTrigger;
    // Detect gets from a contact back to its collider through this pointer.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    st.fixture = st.body->CreateFixture(&fd);  // Box2D copies the shape
    if (rb) S(*rb).massDirty = true;
  }

  // Scales the inertia that the fixtures' densities give to the mass set on the component. If the
  // fixtures weigh 4 with inertia 2 and mass_ is 1, k is 0.25 and the inertia becomes 0.5.
  // Fixtures without mass give k = 0 instead of a division by zero.
  static void ApplyMass(Rigidbody2D& rb) {
    b2Body* b = S(rb).body;
    S(rb).massDirty = false;
    if (b->GetType() != b2_dynamicBody) return;
    // Starts again from the fixtures; otherwise a second call would scale values that were already
    // scaled.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    const float k = md.mass > 0 ? rb.mass_ / md.mass : 0.f;
    md.I *= k;
    md.mass = rb.mass_;
    b->SetMassData(&md);
  }

  void SyncBodies() {
    for (Rigidbody2D* rb : bodies) {
      if (!rb->IsAlive()) continue;
      Rigidbody2DState& st = S(*rb);
      const b2BodyType type = rb->isKinematic ? b2_kinematicBody : b2_dynamicBody;
      // Changing the type makes Box2D recompute the mass, so the component's own mass has to be
      // applied again.
      if (st.body->GetType() != type) {
        st.body->SetType(type);
        st.massDirty = true;
      }
      st.body->SetGravityScale(rb->gravityScale);
      const b2Transform pose = Pose2D(rb->transform());
      // The body keeps its last good pose while the object's is not finite.
      if (!Finite(pose)) continue;
      // A kinematic body goes where its object is; a dynamic one only when moved by hand.
      if (rb->isKinematic ? !SamePose(pose, st.body->GetTransform()) : !NearPose(pose, st.written)) {
        st.body->SetTransform(pose.p, pose.q.GetAngle());
        st.written = pose;
      }
    }
  }

  // Runs after SyncBodies, because Rebuild measures a collider's offset against its body's current
  // transform.
  void SyncColliders() {
    for (Collider2D* c : colliders) {
      if (!c->IsAlive()) continue;
      Collider2DState& st = S(*c);
      Rigidbody2D* rb = c->attachedRigidbody();
      // Without a Box2D body there is nothing to attach to, so the collider gets a static body of
      // its own for now.
      if (rb && !S(*rb).body) rb = nullptr;
      const b2Transform pose = Pose2D(c->transform());
      const Vec3 scale = c->transform().lossyScale();
      if (!Finite(pose) || !Finite(scale)) {
        if (!st.badPoseLogged)
          Log::Error("Collider '" + c->name() + "' has a position, rotation or scale that is not a number");
        st.badPoseLogged = true;
        continue;
      }
      // A collider moved relative to its rigidbody is not among these causes: it keeps the offset
      // it had when its fixture was built until something else rebuilds it.
      if (!st.built || st.dirty || rb != st.builtFor || !SameScale(scale, st.builtScale)) {
        Rebuild(*c, rb, scale, pose);
      } else if (st.ownBody && !SamePose(pose, st.body->GetTransform())) {
        st.body->SetTransform(pose.p, pose.q.GetAngle());
      }
      if (b2Fixture* f = st.fixture) {  // settings changed since the fixture was made
        if (f->IsSensor() != c->isTrigger) f->SetSensor(c->isTrigger);
        if (f->GetFriction() != c->friction) f->SetFriction(c->friction);
        if (f->GetRestitution() != c->bounciness) f->SetRestitution(c->bounciness);
        // Box2D does not update the body's mass on SetDensity, hence the flag. A negative density
        // is passed over and the fixture keeps its former one.
        if (f->GetDensity() != c->density && c->density >= 0) {
          f->SetDensity(c->density);
          if (st.builtFor) S(*st.builtFor).massDirty = true;
        }
      }
    }
    // Done once all fixtures are settled, so a body with several changed colliders is recomputed
    // once, from the complete set.
    for (Rigidbody2D* rb : bodies)
      if (rb->IsAlive() && S(*rb).massDirty) ApplyMass(*rb);
  }

  // Has to run between the syncs and the step: the centre of mass depends on the fixtures just
  // attached, and the step's solver changes the velocities on impact.
  void RecordMotion() {
    for (Rigidbody2D* rb : bodies) {
      Rigidbody2DState& st = S(*rb);
      st.velocity = st.body->GetLinearVelocity();
      st.angularVelocity = st.body->GetAngularVelocity();
      st.center = st.body->GetWorldCenter();
    }
  }

  // Velocity of a fixture's body at a world point, as it was before the step.
  static b2Vec2 MotionAt(b2Fixture* f, b2Vec2 p) {
    auto* rb = reinterpret_cast<Rigidbody2D*>(f->GetBody()->GetUserData().pointer);
    // Colliders' own static bodies carry no user pointer and count as standing still.
    if (!rb) return {0, 0};
    const Rigidbody2DState& st = S(*rb);
    // Linear velocity plus the part due to spin. With velocity (1, 0), spin 2 and a point at (0,
    // 1) from the centre, the cross product is (-2, 0) and the result (-1, 0).
    return st.velocity + b2Cross(st.angularVelocity, p - st.center);
  }

  void WriteBack() {
    for (Rigidbody2D* rb : bodies) {
      if (!rb->IsAlive() || rb->isKinematic) continue;
      Rigidbody2DState& st = S(*rb);
      const b2Transform& xf = st.body->GetTransform();
      Transform& t = rb->transform();
      // The simulation knows no z, so the object's own depth is kept. Its rotation is replaced as
      // a whole, which drops any tilt about x or y.
      const float z = t.position().z;
      t.SetPosition({xf.p.x, xf.p.y, z});
      t.SetRotation(Quat::Euler(0, 0, xf.q.GetAngle() * kRad2Deg));
      // Read back from the Transform instead of copied from xf, so that rounding on the way
      // through it is not taken for a move by hand in the next SyncBodies.
      st.written = Pose2D(t);
    }
  }

  std::map<PairKey, Pair> Detect() {
    std::map<PairKey, Pair> now;
    for (b2Contact* k = world.GetContactList(); k; k = k->GetNext()) {
      // Box2D also lists contacts whose bounding boxes merely overlap.
      if (!k->IsTouching()) continue;
      b2Fixture* fa = k->GetFixtureA();
      b2Fixture* fb = k->GetFixtureB();
      auto* a = reinterpret_cast<Collider2D*>(fa->GetUserData().pointer);
      auto* b = reinterpret_cast<Collider2D*>(fb->GetUserData().pointer);
      if (!a || !b || !a->IsAlive() || !b->IsAlive()) continue;
      // Box2D may list the two fixtures in either order. Sorting by serial gives a pair the same
      // key in every step, and the fixtures are swapped along so that velA stays the velocity of
      // a.
      if (S(*a).serial > S(*b).serial) {
        std::swap(a, b);
        std::swap(fa, fb);
      }
      const PairKey key{S(*a).serial, S(*b).serial};
      if (now.count(key)) continue;
      Pair p;
      p.a = a;
      p.b = b;
      p.trigger = a->isTrigger || b->isTrigger;
      if (k->GetManifold()->pointCount > 0) {
        b2WorldManifold wm;
        k->GetWorldManifold(&wm);
        b2Vec2 sum(0, 0);
        for (int i = 0; i < k->GetManifold()->pointCount; ++i) sum += wm.points[i];
        // The mean of the manifold's points: a box resting on (1, 0) and (3, 0) reports (2, 0).
        p.point = (1.f / static_cast<float>(k->GetManifold()->pointCount)) * sum;
      } else {
        // Sensor contacts have no manifold points in Box2D, so the point is worked out from the
        // two shapes.
        p.point =
            ContactPoint(fa->GetShape(), fa->GetBody()->GetTransform(), fb->GetShape(), fb->GetBody()->GetTransform());
      }
      p.velA = MotionAt(fa, p.point);
      p.velB = MotionAt(fb, p.point);
      now.emplace(key, p);
    }
    return now;
  }

  static void Send(Collider2D& self, Collider2D& other, const Notice& n, bool selfIsA) {
    // Read at delivery, so it is null if a handler that ran earlier in this step has taken the
    // body out of the world.
    Rigidbody2D* otherRb = S(other).builtFor;
    Object& otherObj = otherRb ? otherRb->gameObject() : other.gameObject();
    // The other side's velocity minus this side's. With velA (3, 0) and velB (0, 0), side a is
    // told (-3, 0) and side b (3, 0).
    const b2Vec2 rel = selfIsA ? n.pair.velB - n.pair.velA : n.pair.velA - n.pair.velB;
    Collision2D col;
    col.collider = &other;
    col.otherCollider = &self;
    col.rigidbody = otherRb;
    col.transform = &otherObj.transform();
    col.gameObject = &otherObj;
    col.point = {n.pair.point.x, n.pair.point.y};
    col.relativeVelocity = {rel.x, rel.y};
    Rigidbody2D* selfRb = S(self).builtFor;
    // A collider on a child of its body's object notifies both objects; when they are the same,
    // second stays null so that it is not notified twice.
    Object* second = selfRb && &selfRb->gameObject() != &self.gameObject() ? &selfRb->gameObject() : nullptr;
    auto guard = [&] { return n.a.get() && n.b.get(); };
    Contact contact{
        .phase = n.phase, .kind = n.pair.trigger ? ContactKind::Trigger : ContactKind::Collision, .collision2D = &col};
    SendToObjects(&self.gameObject(), second, guard, [&](Component& c) { c.OnContact(contact); });
  }

  static void Deliver(const Notice& n) {
    Collider2D* a = n.a.get();
    Collider2D* b = n.b.get();
    if (!a || !b) return;
    Send(*a, *b, n, true);
    // The first side's handlers may have destroyed either collider.
    if (!n.a.get() || !n.b.get()) return;
    Send(*b, *a, n, false);
  }
};

// ---------------------------------------------------------------------------------------------
// 2D components
// ---------------------------------------------------------------------------------------------

Collider2D::Collider2D() : state_(std::make_unique<Collider2DState>()) {}
// Covers a collider destroyed while still registered; after an earlier Remove the world pointer is
// null and nothing happens.
Collider2D::~Collider2D() {
  if (state_->world) state_->world->Remove(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // The nearest one wins, starting with the collider's own object; disabled bodies are skipped and
  // the search goes on upwards.
  for (const Object* o = &gameObject(); o; o = o->parent())
    for (auto* rb : o->GetComponents<Rigidbody2D>())
      if (rb->enabled()) return rb;
  return nullptr;
}
bool Collider2D::inWorld() const { return state_->world != nullptr; }
void Collider2D::OnEnable() { engine().Service<PhysicsWorld2D>().Add(*this); }
void Collider2D::OnDisable() {
  if (state_->world) state_->world->Remove(*this);
}
void Collider2D::OnDestroy() {
  if (state_->world) state_->world->Remove(*this);
}
void Collider2D::MarkShapeDirty() { state_->dirty = true; }

void CircleCollider2D::SetRadius(float r) {
  if (!CheckPositive(r, "Circle collider radius", name())) return;
  radius_ = r;
  MarkShapeDirty();
}
void CircleCollider2D::SetOffset(Vec2 o) {
  offset_ = o;
  MarkShapeDirty();
}
void CircleCollider2D::BuildShape(Vec3 scale, PlaneShape& out) const {
  out.center = {offset_.x * scale.x, offset_.y * scale.y};
  // Absolute values keep the radius positive under mirroring: radius 0.5 with scale (2, -3) gives
  // 1.5.
  out.radius = radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

void BoxCollider2D::SetSize(Vec2 s) {
  // One bad side rejects the whole size, so the former width and height both stay.
  if (!CheckPositive(s.x, "Box collider width", name()) || !CheckPositive(s.y, "Box collider height", name())) return;
  size_ = s;
  MarkShapeDirty();
}
void BoxCollider2D::SetOffset(Vec2 o) {
  offset_ = o;
  MarkShapeDirty();
}
void BoxCollider2D::BuildShape(Vec3 scale, PlaneShape& out) const {
  // Half extents and centre are scaled separately per axis. Size (2, 1), offset (1, 0) and scale
  // (1, 2) give hx = 1, hy = 1 and centre (1, 0), so the corners run from (0, -1) to (2, 1).
  const float hx = 0.5f * size_.x * scale.x, hy = 0.5f * size_.y * scale.y;
  const Vec2 c{offset_.x * scale.x, offset_.y * scale.y};
  out.polygon = {{c.x - hx, c.y - hy}, {c.x + hx, c.y - hy}, {c.x + hx, c.y + hy}, {c.x - hx, c.y + hy}};
}

Rigidbody2D::Rigidbody2D() : state_(std::make_unique<Rigidbody2DState>()) {}
Rigidbody2D::~Rigidbody2D() {
  if (state_->world) state_->world->Remove(*this);
}

void Rigidbody2D::OnEnable() { engine().Service<PhysicsWorld2D>().Add(*this); }
void Rigidbody2D::OnDisable() {
  if (state_->world) state_->world->Remove(*this);
}
void Rigidbody2D::OnDestroy() {
  if (state_->world) state_->world->Remove(*this);
}

void Rigidbody2D::AddForce(Vec2 f) {
  if (state_->body) state_->body->ApplyForceToCenter(b2Vec2(f.x, f.y), true);
}
void Rigidbody2D::AddTorque(float torque) {
  if (state_->body) state_->body->ApplyTorque(torque, true);
}
Vec2 Rigidbody2D::position() const {
  if (state_->body) return {state_->body->GetPosition().x, state_->body->GetPosition().y};
  const Vec3 p = transform().position();
  return {p.x, p.y};
}
float Rigidbody2D::rotation() const {
  // Box2D does not wrap a body's angle, so this can pass 360 after several turns, whereas the
  // fallback below stays within -180 to 180.
  if (state_->body) return state_->body->GetAngle() * kRad2Deg;
  return Pose2D(transform()).q.GetAngle() * kRad2Deg;
}
Vec2 Rigidbody2D::velocity() const {
  if (!state_->body) return {};
  const b2Vec2 v = state_->body->GetLinearVelocity();
  return {v.x, v.y};
}
void Rigidbody2D::SetVelocity(Vec2 v) {
  if (state_->body) state_->body->SetLinearVelocity(b2Vec2(v.x, v.y));
}
float Rigidbody2D::angularVelocity() const {
  return state_->body ? state_->body->GetAngularVelocity() * kRad2Deg : 0.f;
}
void Rigidbody2D::SetAngularVelocity(float dps) {
  if (state_->body) state_->body->SetAngularVelocity(dps * kDeg2Rad);
}
void Rigidbody2D::SetMass(float m) {
  // Written as !(m > 0) so that NaN is refused too; isfinite refuses infinity.
  if (!(m > 0) || !std::isfinite(m)) {
    Log::Error("Rigidbody2D '" + name() + "' can't take mass " + std::to_string(m));
    return;
  }
  mass_ = m;
  state_->massDirty = true;
  // Applied at once, so that the new mass does not have to wait for the next sync.
  if (state_->body) PhysicsWorld2D::Impl::ApplyMass(*this);
}

// ---------------------------------------------------------------------------------------------
// 2D world
// ---------------------------------------------------------------------------------------------

PhysicsWorld2D::PhysicsWorld2D(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld2D::~PhysicsWorld2D() {
  // The Box2D world frees every body and fixture; only the back-pointers need clearing.
  for (Collider2D* c : impl_->colliders) *c->state_ = Collider2DState{};
  for (Rigidbody2D* rb : impl_->bodies) {
    rb->state_->world = nullptr;
    rb->state_->body = nullptr;
  }
}

// Merely registers: the fixture is made by the next SyncColliders, which by then can see whether a
// rigidbody was enabled as well.
void PhysicsWorld2D::Add(Collider2D& c) {
  Collider2DState& st = *c.state_;
  if (st.world) return;
  st.world = this;
  st.serial = impl_->nextSerial++;
  st.dirty = true;
  impl_->colliders.push_back(&c);
}

void PhysicsWorld2D::Remove(Collider2D& c) {
  Collider2DState& st = *c.state_;
  if (st.world != this) return;
  impl_->DropFixture(c);
  st.world = nullptr;
  std::erase(impl_->colliders, &c);
  // The pairs go without an Exit notice, since FixedStep derives exits from this map.
  std::erase_if(impl_->touching, [&](const auto& kv) { return kv.second.a == &c || kv.second.b == &c; });
}

void PhysicsWorld2D::Add(Rigidbody2D& rb) {
  Rigidbody2DState& st = *rb.state_;
  if (st.world) return;
  st.world = this;
  b2BodyDef def;
  def.type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
  b2Transform pose = Pose2D(rb.transform());
  // A body can't be created at a pose that is not finite, so it starts at the origin and
  // SyncBodies moves it once the object's pose is valid.
  if (!Finite(pose)) pose = Identity();
  def.position = pose.p;
  def.angle = pose.q.GetAngle();
  def.gravityScale = rb.gravityScale;
  // MotionAt uses this to find the recorded motion of a fixture's body.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  st.body = impl_->world.CreateBody(&def);
  st.written = pose;
  st.massDirty = true;
  Impl::ApplyMass(rb);
  impl_->bodies.push_back(&rb);
}

// The touching pairs are left alone. The colliders keep their serials, so a pair that still
// touches after the rebuild goes on with Stay.
void PhysicsWorld2D::Remove(Rigidbody2D& rb) {
  Rigidbody2DState& st = *rb.state_;
  if (st.world != this) return;
  // Fixtures on the body go with it; their colliders rebuild on their own bodies at the next step.
  for (Collider2D* c : impl_->colliders) {
    Collider2DState& cs = *c->state_;
    if (cs.builtFor != &rb) continue;
    cs.fixture = nullptr;
    cs.body = nullptr;
    cs.builtFor = nullptr;
    cs.built = false;
  }
  // Comes after the loop above, because it frees the fixtures that the colliders' states pointed
  // to.
  impl_->world.DestroyBody(st.body);
  st.body = nullptr;
  st.world = nullptr;
  std::erase(impl_->bodies, &rb);
}

void PhysicsWorld2D::OnObjectFreed(Object& obj) {
  // Iterates over a copy, as Remove erases from the list itself.
  for (Collider2D* c : std::vector<Collider2D*>(impl_->colliders))
    if (&c->gameObject() == &obj) Remove(*c);
  for (Rigidbody2D* rb : std::vector<Rigidbody2D*>(impl_->bodies))
    if (&rb->gameObject() == &obj) Remove(*rb);
}

// The order matters: bodies before the colliders placed on them, motion recorded before the step
// alters it, and objects written back before handlers can look at them.
void PhysicsWorld2D::FixedStep(float dt) {
  Impl& w = *impl_;
  w.SyncBodies();
  w.SyncColliders();
  w.RecordMotion();
  // 8 velocity and 3 position iterations of the solver.
  w.world.Step(dt, 8, 3);
  w.WriteBack();
  auto now = w.Detect();

  std::vector<Impl::Notice> enters, stays, exits;
  for (auto& [key, pair] : now) {
    auto it = w.touching.find(key);
    // A pair keeps the kind it began with, so switching isTrigger during a contact does not turn a
    // collision's Stay and Exit into trigger notices.
    if (it != w.touching.end()) pair.trigger = it->second.trigger;
    auto& list = it == w.touching.end() ? enters : stays;
    list.push_back({it == w.touching.end() ? ContactPhase::Enter : ContactPhase::Stay, pair, pair.a, pair.b});
  }
  // An exit reuses the previous step's record, so its point and velocities are the last ones known
  // while the pair touched.
  for (auto& [key, pair] : w.touching)
    if (!now.count(key)) exits.push_back({ContactPhase::Exit, pair, pair.a, pair.b});
  // Replaced before any handler runs, so contactCount() is already current and a collider removed
  // by a handler is erased from the new set. The notices are copies in lists of their own, which
  // such removals do not disturb.
  w.touching = std::move(now);

  for (auto* list : {&enters, &stays, &exits})
    for (const auto& n : *list) Impl::Deliver(n);
}

Vec2 PhysicsWorld2D::gravity() const {
  const b2Vec2 g = impl_->world.GetGravity();
  return {g.x, g.y};
}
void PhysicsWorld2D::SetGravity(Vec2 g) { impl_->world.SetGravity(b2Vec2(g.x, g.y)); }
size_t PhysicsWorld2D::contactCount() const { return impl_->touching.size(); }

}  // namespace eng
