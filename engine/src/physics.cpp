/*
 * Provides two physics systems built on Box2D. The board-plane one flattens the scene to world x
 * and z, moves bodies by their velocity and reports overlaps without pushing anything apart; the
 * 2D one hands x and y to a b2World and copies solved poses back. Components register when
 * enabled, and their shapes are made later, when a step or query syncs them. FixedStep syncs
 * poses, finds touching pairs keyed by serial, compares them with the stored map, and then calls
 * contact handlers, which may change the scene. Both worlds hold raw pointers, so a component must
 * leave before it is freed.
 */
#include "engine/physics.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/render.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------------------------

namespace {

// Box2D welds polygon points closer than half a linear slop; keep well clear of that, and of
// the near-zero areas its centroid computation refuses.
constexpr float kMinSide = 2.f * b2_linearSlop;
constexpr float kMinArea = 1e-5f;
// Caps ray length so that an infinite maxDistance still gives a finite end point for Box2D.
constexpr float kMaxRayLength = 1e6f;

using PairKey = std::pair<unsigned long long, unsigned long long>;

b2Transform Identity() {
  b2Transform xf;
  xf.SetIdentity();
  return xf;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const b2Transform& xf) {
  return std::isfinite(xf.p.x) && std::isfinite(xf.p.y) && std::isfinite(xf.q.s) && std::isfinite(xf.q.c);
}
// Exact comparison, so even the smallest move counts. NearPose is the tolerant version, for poses
// that have been through a Transform and back and carry rounding.
bool SamePose(const b2Transform& a, const b2Transform& b) {
  return a.p.x == b.p.x && a.p.y == b.p.y && a.q.s == b.q.s && a.q.c == b.q.c;
}
bool NearPose(const b2Transform& a, const b2Transform& b) {
  constexpr float e = 1e-5f;
  return std::fabs(a.p.x - b.p.x) <= e && std::fabs(a.p.y - b.p.y) <= e && std::fabs(a.q.s - b.q.s) <= e &&
         std::fabs(a.q.c - b.q.c) <= e;
}
// The tolerance is absolute up to 1 and grows with the first value above that: at a scale of 100,
// a difference up to 0.001 still counts as the same. A NaN never compares as near.
bool SameScale(Vec3 a, Vec3 b) {
  auto near = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * std::max(1.f, std::fabs(x)); };
  return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}

// The board plane: world (x, z) is Box2D (x, y); the angle turns the object's right axis.
b2Transform BoardPose(Vec3 p, Quat q) {
  const Vec3 r = q * Vec3::Right();
  float angle;
  // The limit is on a squared length, so the right axis must keep more than 1e-4 of its length in
  // the plane before its direction is trusted for an angle.
  if (r.x * r.x + r.z * r.z > 1e-8f) {
    angle = std::atan2(r.z, r.x);
  } else {  // right axis points up or down: read the turn from the forward axis
    const Vec3 f = q * Vec3::Forward();
    // At angle a the plane's second axis is (-sin a, cos a). Matching that to the forward axis
    // (f.x, f.z) gives sin a = -f.x and cos a = f.z, hence the swapped and negated arguments.
    angle = std::atan2(-f.x, f.z);
  }
  return b2Transform(b2Vec2(p.x, p.z), b2Rot(angle));
}

// The 2D world: world (x, y), angle about z.
b2Transform Pose2D(const Transform& t) {
  const Vec3 p = t.position();
  const Vec3 r = t.rotation() * Vec3::Right();
  return b2Transform(b2Vec2(p.x, p.y), b2Rot(std::atan2(r.y, r.x)));
}

// A Box2D shape for one piece, its points moved by rel. Null for a piece Box2D cannot hold:
// degenerate pieces (meshes carry them, and a scale of zero makes them) are dropped silently,
// malformed ones are logged.
std::unique_ptr<b2Shape> MakeShape(const PlaneShape& piece, const b2Transform& rel, const std::string& owner) {
  // A piece with polygon points is treated as a polygon and its radius is ignored; one without
  // points is a circle. The caller owns the returned shape and must expect null.
  if (!piece.polygon.empty()) {
    const int n = static_cast<int>(piece.polygon.size());
    if (n < 3 || n > b2_maxPolygonVertices) {
      Log::Error("A collider piece of '" + owner + "' has " + std::to_string(n) + " points (3 to " +
                 std::to_string(b2_maxPolygonVertices) + " allowed)");
      return nullptr;
    }
    b2Vec2 pts[b2_maxPolygonVertices];
    for (int i = 0; i < n; ++i) {
      if (!std::isfinite(piece.polygon[i].x) || !std::isfinite(piece.polygon[i].y)) return nullptr;
      pts[i] = b2Mul(rel, b2Vec2(piece.polygon[i].x, piece.polygon[i].y));
    }
    // Shoelace sum, twice the signed area, kept in double so that large coordinates do not swallow
    // a small area. A unit square gives 2 or -2 depending on winding; the absolute value is tested
    // below because a negative scale reverses the winding.
    double area2 = 0;
    for (int i = 0; i < n; ++i) {
      const b2Vec2& a = pts[i];
      const b2Vec2& b = pts[(i + 1) % n];
      area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
      // Every pair of points is compared, not just neighbours, because Box2D welds close points
      // wherever they sit in the list. Losing points that way could leave too few for a polygon.
      for (int j = i + 1; j < n; ++j)
        if (b2Distance(pts[i], pts[j]) < kMinSide) return nullptr;
    }
    if (std::fabs(area2) * 0.5 < kMinArea) return nullptr;
    auto poly = std::make_unique<b2PolygonShape>();
    poly->Set(pts, n);
    return poly;
  }
  // Written as a negated comparison so that a NaN radius is refused too; an infinite one is caught
  // by the second test.
  if (!(piece.radius > b2_linearSlop) || !std::isfinite(piece.radius)) return nullptr;
  auto circle = std::make_unique<b2CircleShape>();
  circle->m_p = b2Mul(rel, b2Vec2(piece.center.x, piece.center.y));
  circle->m_radius = piece.radius;
  return circle;
}

// A point of the contact between two overlapping shapes: the middle of the contact manifold, or
// of the closest points when the manifold is empty (sensor overlaps within the skin).
b2Vec2 ContactPoint(const b2Shape* a, const b2Transform& xa, const b2Shape* b, const b2Transform& xb) {
  b2Manifold m;
  m.pointCount = 0;
  const b2Shape* sa = a;
  const b2Shape* sb = b;
  b2Transform ta = xa, tb = xb;
  using T = b2Shape::Type;
  // Box2D's mixed collision routine takes the polygon first, so a circle and polygon pair is
  // swapped along with its transforms. The result is a world point, so the swap does not show to
  // the caller.
  if (a->GetType() == T::e_circle && b->GetType() == T::e_polygon) {
    std::swap(sa, sb);
    std::swap(ta, tb);
  }
  if (sa->GetType() == T::e_circle && sb->GetType() == T::e_circle)
    b2CollideCircles(&m, static_cast<const b2CircleShape*>(sa), ta, static_cast<const b2CircleShape*>(sb), tb);
  else if (sa->GetType() == T::e_polygon && sb->GetType() == T::e_circle)
    b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(sa), ta, static_cast<const b2CircleShape*>(sb), tb);
  else if (sa->GetType() == T::e_polygon && sb->GetType() == T::e_polygon)
    b2CollidePolygons(&m, static_cast<const b2PolygonShape*>(sa), ta, static_cast<const b2PolygonShape*>(sb), tb);
  if (m.pointCount > 0) {
    b2WorldManifold wm;
    wm.Initialize(&m, ta, sa->m_radius, tb, sb->m_radius);
    b2Vec2 sum(0, 0);
    // A manifold holds one or two points. For an edge resting on an edge, with points at (0, 0)
    // and (1, 0), the result is (0.5, 0).
    for (int i = 0; i < m.pointCount; ++i) sum += wm.points[i];
    return (1.f / static_cast<float>(m.pointCount)) * sum;
  }
  b2DistanceInput in;
  in.proxyA.Set(a, 0);
  in.proxyB.Set(b, 0);
  in.transformA = xa;
  in.transformB = xb;
  // With radii on, the closest points lie on the shapes' surfaces, skin included, rather than on
  // the polygon core or the circle's centre.
  in.useRadii = true;
  b2SimplexCache cache;
  cache.count = 0;
  b2DistanceOutput out;
  b2Distance(&out, &cache, &in);
  return 0.5f * (out.pointA + out.pointB);
}

// Calls fn on every live component of the receiving objects (the collider's object, then its
// body's object when that is another one) while guard() holds. Components added by a handler
// wait for the next notice.
template <class Guard, class Fn>
void SendToObjects(Object* first, Object* second, Guard guard, Fn fn) {
  for (Object* obj : {first, second}) {
    if (!obj || !obj->IsAlive()) continue;
    // References are collected before the first call because a handler may add or remove
    // components, which would upset a loop over the live list. A reference that has gone null by
    // its turn is passed over.
    std::vector<Ref<Component>> comps;
    comps.reserve(obj->components().size());
    for (auto& c : obj->components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
      // Asked again before each component, since the handler just called may have destroyed one
      // side of the contact.
      if (!guard()) return;
      if (Component* c = r.get()) fn(*c);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Board-plane state
// ---------------------------------------------------------------------------------------------

// A collider is one proxy in the world's tree, around all its pieces; the pieces stay in the
// collider's own space (scale applied) and are placed by its pose when tested.
struct ColliderState {
  PhysicsWorld* world = nullptr;  // the world it is in; null when out
  unsigned long long serial = 0;  // registration order, the order of its notices
  std::vector<std::unique_ptr<b2Shape>> shapes;
  std::vector<b2AABB> boxes;  // each piece's bounds at xf, valid while boxesFor == poseSerial
  b2AABB localBox;            // bounds of every piece in the collider's space
  int32 proxy = b2_nullNode;
  b2Transform xf = Identity();
  Vec3 origin;       // world position of its object, as of the last sync
  float reach = 0;   // how far its pieces (with their skin) reach from its origin in the plane
  bool skipped = false;  // left where it was at this step: it cannot touch any body
  // Scale baked into the shapes. Sync compares it with the current scale to decide between moving
  // the proxy and rebuilding the pieces.
  Vec3 builtScale;
  // Set on registration and by MarkShapeDirty, cleared by Rebuild. While set, Sync goes on even if
  // no transform has changed.
  bool dirty = true;
  // Keeps a broken pose from logging an error at every sync.
  bool badPoseLogged = false;
  std::uint64_t syncedAt = 0;     // Transform::Changes() when its pose was last read
  std::uint64_t poseSerial = 1;   // grows whenever xf changes
  // Starts different from poseSerial, so the first call to Boxes fills the list.
  std::uint64_t boxesFor = 0;
  // The attached body, good while Object::StructureChanges() reads rbAt.
  mutable Rigidbody* rb = nullptr;
  // The cache holds only as long as the counter moves whenever a parent link, a component list or
  // an alive or enabled flag changes, as those are what FindAttachedBody reads.
  mutable std::uint64_t rbAt = 0;
};

namespace {

// Searches the object itself first and then each parent, so the nearest live, enabled body wins
// and hides those higher up. Null means the collider belongs to no body.
Rigidbody* FindAttachedBody(const Object& obj) {
  for (const Object* o = &obj; o; o = o->parent())
    for (auto& c : o->components())
      if (c->IsAlive() && c->enabled())
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) return rb;
  return nullptr;
}

// Bounds of a box in a collider's space, placed by xf.
b2AABB PlaceBox(const b2AABB& local, const b2Transform& xf) {
  // All four corners are placed and bounded again because a turned box needs wider bounds: one
  // from -1 to 1 on both axes, turned 45 degrees, reaches about 1.414 each way. The result may be
  // looser than the pieces, but it does not cut into them.
  const b2Vec2 corners[4] = {local.lowerBound, {local.upperBound.x, local.lowerBound.y}, local.upperBound,
                             {local.lowerBound.x, local.upperBound.y}};
  b2AABB out;
  out.lowerBound = out.upperBound = b2Mul(xf, corners[0]);
  for (int i = 1; i < 4; ++i) {
    const b2Vec2 p = b2Mul(xf, corners[i]);
    out.lowerBound = b2Min(out.lowerBound, p);
    out.upperBound = b2Max(out.upperBound, p);
  }
  return out;
}

// With Box2D's default slop of 0.005, boxes 0.004 apart pass and boxes 0.006 apart fail.
bool BoxesTouch(const b2AABB& a, const b2AABB& b) {
  // A margin over the exact test's tolerance: the exact test decides.
  constexpr float m = b2_linearSlop;
  return a.lowerBound.x - m <= b.upperBound.x && b.lowerBound.x - m <= a.upperBound.x &&
         a.lowerBound.y - m <= b.upperBound.y && b.lowerBound.y - m <= a.upperBound.y;
}

}  // namespace

struct PhysicsWorld::Impl {
  // Raw pointers are enough here because Remove erases every stored pair that names the collider
  // leaving the world.
  struct Pair {
    Collider* a = nullptr;  // lower serial
    Collider* b = nullptr;
    bool trigger = false;
    Vec3 point;
  };
  // Holds references instead of raw pointers, since handlers run between the making of a notice
  // and its delivery and may destroy either collider.
  struct Notice {
    ContactPhase phase;
    bool trigger;
    Ref<Collider> a, b;
    Vec3 point;
  };

  explicit Impl(Engine& e) : engine(e) {}

  Engine& engine;
  b2DynamicTree tree;
  std::vector<Collider*> colliders;  // registration order
  std::vector<Rigidbody*> bodies;
  // A collider gets a fresh serial each time it is added, so after being disabled and enabled its
  // contacts have new keys and begin again with Enter.
  unsigned long long nextSerial = 1;
  std::map<PairKey, Pair> touching;

  static ColliderState& S(Collider& c) { return *c.state_; }

  static Rigidbody* Body(const Collider& c) {
    ColliderState& st = *c.state_;
    const std::uint64_t at = Object::StructureChanges();
    // The walk up the parents is done once per structure change, not per call; Detect asks for the
    // body of every candidate the tree returns.
    if (st.rbAt != at) {
      st.rb = FindAttachedBody(c.gameObject());
      st.rbAt = at;
    }
    return st.rb;
  }

  void DropShapes(Collider& c) {
    ColliderState& st = S(c);
    // The proxy must go before the collider does, because the tree keeps the collider's address as
    // user data. Setting the handle back to null makes a second call harmless.
    if (st.proxy != b2_nullNode) tree.DestroyProxy(st.proxy);
    st.proxy = b2_nullNode;
    st.shapes.clear();
    st.boxes.clear();
  }

  // Builds the pieces in the collider's own space, which lets later moves and turns touch only the
  // proxy. The caller must have set st.xf already, as the new proxy is placed with it. If every
  // piece is refused, the collider stays registered with no proxy and no query finds it.
  void Rebuild(Collider& c, Vec3 scale) {
    ColliderState& st = S(c);
    DropShapes(c);
    std::vector<PlaneShape> pieces;
    c.BuildShapes(scale, pieces);
    const b2Transform rel = Identity();
    for (const auto& piece : pieces) {
      auto shape = MakeShape(piece, rel, c.name());
      if (!shape) continue;
      b2AABB box;
      shape->ComputeAABB(&box, rel, 0);
      // The first accepted piece replaces the box, which may still hold the bounds of earlier
      // shapes; later pieces widen it.
      st.localBox = st.shapes.empty() ? box : b2AABB{b2Min(st.localBox.lowerBound, box.lowerBound), b2Max(st.localBox.upperBound, box.upperBound)};
      st.shapes.push_back(std::move(shape));
    }
    st.reach = 0;
    if (!st.shapes.empty()) {
      st.proxy = tree.CreateProxy(PlaceBox(st.localBox, st.xf), &c);
      // The farthest corner of the box from the collider's origin. For x from -1 to 3 and y from
      // -4 to 2 that is the corner (3, -4), giving a reach of 5.
      for (float x : {st.localBox.lowerBound.x, st.localBox.upperBound.x})
        for (float y : {st.localBox.lowerBound.y, st.localBox.upperBound.y}) st.reach = std::max(st.reach, std::hypot(x, y));
    }
    st.builtScale = scale;
    st.dirty = false;
    // Needed even if the pose is unchanged: DropShapes emptied the piece bounds, and without a new
    // serial Boxes could return that empty list for the new shapes.
    ++st.poseSerial;
  }

  // Each piece's bounds where the collider is now (made when a test first needs them).
  static const std::vector<b2AABB>& Boxes(ColliderState& st) {
    // Most poses may never get as far as a piece test, so bounds are worked out on demand and kept
    // until the pose serial moves again.
    if (st.boxesFor != st.poseSerial) {
      st.boxes.resize(st.shapes.size());
      for (size_t i = 0; i < st.shapes.size(); ++i) st.shapes[i]->ComputeAABB(&st.boxes[i], st.xf, 0);
      st.boxesFor = st.poseSerial;
    }
    return st.boxes;
  }

  // Brings one collider up to date with its transform by the cheapest path that will do: nothing,
  // a proxy move, or a full rebuild when the shape or scale changed.
  void Sync(Collider& c) {
    ColliderState& st = S(c);
    const std::uint64_t changes = Transform::Changes();
    if (!st.dirty && st.syncedAt == changes) return;  // nothing moved anywhere since
    st.syncedAt = changes;
    Vec3 pos, scale;
    Quat rot;
    c.transform().WorldPose(pos, rot, scale);
    const b2Transform xf = BoardPose(pos, rot);
    // BoardPose leaves the height out, so pos.y is checked on its own; it goes into contact points
    // and into the pivot distance used by Reach.
    if (!Finite(xf) || !Finite(scale) || !std::isfinite(pos.y)) {
      if (!st.badPoseLogged) Log::Error("Collider '" + c.name() + "' has a position, rotation or scale that is not a number");
      st.badPoseLogged = true;
      // Zero also makes Reach answer false, so a step cannot skip this collider on the strength of
      // an old pose.
      st.syncedAt = 0;  // read again whenever needed
      return;  // stays where it was
    }
    // Stored before the equal-pose return below, because a change of height alone leaves the plane
    // pose as it was.
    st.origin = pos;
    if (st.dirty || !SameScale(scale, st.builtScale)) {
      // Has to come before Rebuild, which places the new proxy with it.
      st.xf = xf;
      Rebuild(c, scale);
      return;
    }
    if (SamePose(xf, st.xf)) return;
    // Taken before the old pose is overwritten. Box2D's tree stretches the proxy's box along this
    // movement, so steady motion needs fewer reinsertions.
    const b2Vec2 moved = xf.p - st.xf.p;
    st.xf = xf;
    ++st.poseSerial;
    if (st.proxy != b2_nullNode) tree.MoveProxy(st.proxy, PlaceBox(st.localBox, xf), moved);
  }

  // Syncs every live collider, including those the last step skipped, and marks the whole world
  // current.
  void SyncAll() {
    for (Collider* c : colliders)
      if (c->IsAlive()) Sync(*c);
    syncedAt = Transform::Changes();
    stale = false;
  }

  // Queries between steps see the scene as it stands; nothing to do when nothing has moved,
  // joined, left or changed shape since the last sync.
  void SyncIfStale() {
    if (stale || syncedAt != Transform::Changes()) SyncAll();
  }
  std::uint64_t syncedAt = 0;
  // Covers changes that the transform counter does not show, such as a collider joining or a new
  // radius. Starts true so that the first query syncs.
  bool stale = true;

  // Before a step's contact test. Without a collider on a body there is nothing to test, and the
  // others are brought up to date when something needs them (a ray cast, a body's test); only new
  // or reshaped pieces are made now. With bodies, every collider on a body is brought up to date,
  // and every other one too unless it provably cannot touch any of them (Reach).
  void SyncForStep() {
    // Works in two passes because the second one compares the other colliders with bodyBoxes,
    // which must be complete by then.
    bodyBoxes.clear();
    for (Collider* c : colliders) {
      if (!c->IsAlive() || !Body(*c)) continue;
      S(*c).skipped = false;
      Sync(*c);
      if (S(*c).proxy != b2_nullNode) bodyBoxes.push_back(PlaceBox(S(*c).localBox, S(*c).xf));
    }
    // Cached pivots are good for one step, as the parents may move before the next.
    pivots.clear();
    bool anySkipped = false;
    for (Collider* c : colliders) {
      if (!c->IsAlive() || Body(*c)) continue;
      ColliderState& st = S(*c);
      st.skipped = false;
      // The skipped flag can stay false here: with no body box there is no collider on a body that
      // has a proxy, so Detect starts no query that could find this one.
      if (bodyBoxes.empty()) {  // nothing to touch: only new or reshaped pieces are made
        if (st.dirty) Sync(*c);
        anySkipped = true;
        continue;
      }
      Vec2 centre;
      float radius;
      // A dirty collider cannot be judged by Reach, because its stored reach belongs to the old
      // shape.
      if (!st.dirty && Reach(*c, centre, radius) && !NearAnyBody(centre, radius)) {
        st.skipped = true;
        anySkipped = true;
        continue;
      }
      Sync(*c);
    }
    if (anySkipped) {
      stale = true;  // the next ray cast brings the skipped ones up to date
    } else {
      syncedAt = Transform::Changes();
      stale = false;
    }
  }

  // Where a collider left out of date can be now: within a circle, when since its last sync the
  // only change along its parents is the rotation of one of them (a ring turning) and every
  // parent above that one scales evenly, so the distance to that one's pivot is kept. False when
  // that cannot be told without bringing it up to date.
  bool Reach(Collider& c, Vec2& centre, float& radius) {
    const ColliderState& st = S(c);
    const std::uint64_t since = st.syncedAt;
    // A sync time of zero means no usable pose was ever read. A reparent anywhere since then may
    // have changed the chain of parents, so nothing can be concluded from it.
    if (since == 0 || Transform::LastReparent() > since) return false;
    const Transform* turned = nullptr;
    bool above = false;
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
      if (t->positionChangedAt() > since || t->scaleChangedAt() > since) return false;
      if (above) {
        const Vec3 s = t->localScale();
        // An uneven scale above the turning parent would change the distance as it turns: under a
        // scale of (2, 1, 1), a point 1 away from the pivot is 2 away when it lies along x and 1
        // away along z. Signs are ignored because mirroring keeps distances.
        if (std::fabs(s.x) != std::fabs(s.y) || std::fabs(s.x) != std::fabs(s.z)) return false;
      }
      if (t->rotationChangedAt() > since) {
        // Two turned parents move the collider around two pivots, which a single circle does not
        // cover.
        if (turned) return false;
        turned = t;
        above = true;
      }
    }
    if (!turned) {  // nothing along its parents changed: it is where it was
      // The circle is centred on the last synced position, and reach covers the pieces at any
      // angle.
      centre = {st.xf.p.x, st.xf.p.y};
      radius = st.reach;
      return true;
    }
    Vec3 pivot;
    // Colliders under the same turning parent share its pivot, so its world position is worked out
    // once per step.
    auto it = std::find_if(pivots.begin(), pivots.end(), [&](const auto& p) { return p.first == turned; });
    if (it != pivots.end()) {
      pivot = it->second;
    } else {
      pivot = turned->position();
      pivots.emplace_back(turned, pivot);
    }
    // The pivot itself has not moved since the sync, so this distance still holds. It is measured
    // in 3D and is at least the distance in the plane, so the circle also covers a tilt. With d =
    // 3 and a reach of 1, the radius is 4.0004.
    const float d = (st.origin - pivot).Length();
    centre = {pivot.x, pivot.z};
    radius = d + st.reach + 1e-4f * (1 + d);  // and room for rounding
    // A result that is not finite answers false, which sends the collider to Sync, where a bad
    // pose is caught and logged.
    return std::isfinite(radius);
  }

  // Tests a circle against each box by the distance to the box's nearest point. For a centre at
  // (0, 0), radius 1 and a box from (2, 0) to (3, 1), dx is 2 and dy is 0; 4 is more than 1.005
  // squared, so that box is out of reach.
  bool NearAnyBody(Vec2 centre, float radius) const {
    const float r = radius + b2_linearSlop;
    for (const b2AABB& box : bodyBoxes) {
      const float dx = std::max({box.lowerBound.x - centre.x, 0.f, centre.x - box.upperBound.x});
      const float dy = std::max({box.lowerBound.y - centre.y, 0.f, centre.y - box.upperBound.y});
      if (dx * dx + dy * dy <= r * r) return true;
    }
    return false;
  }
  std::vector<b2AABB> bodyBoxes;                               // this step's, of the colliders on bodies
  std::vector<std::pair<const Transform*, Vec3>> pivots;       // this step's, of turned parents

  // Every touching pair now, from the pieces of the colliders that have a body.
  std::map<PairKey, Pair> Detect() {
    // Only colliders on a body start a query, so two colliders without bodies are never paired,
    // while the tree still offers the bodiless ones as the other side.
    std::map<PairKey, Pair> now;
    struct Query {
      Impl* w;
      Collider* self;
      std::map<PairKey, Pair>* now;
      bool QueryCallback(int32 id) {
        Collider* other = static_cast<Collider*>(w->tree.GetUserData(id));
        // Returning true tells the tree to go on with the query; it says nothing about a match.
        if (other == self || !other->IsAlive()) return true;
        ColliderState& ms = S(*self);
        ColliderState& os = S(*other);
        if (os.skipped) return true;  // out of reach of every body
        Rigidbody* mine = Body(*self);
        if (Rigidbody* theirs = Body(*other); theirs && theirs == mine) return true;  // parts of one body
        // Ordering by serial gives a pair the same key whichever side found it, and the same key
        // from step to step, which the comparison in FixedStep depends on.
        const bool selfFirst = ms.serial < os.serial;
        const PairKey key = selfFirst ? PairKey{ms.serial, os.serial} : PairKey{os.serial, ms.serial};
        // Two colliders on different bodies find each other from both sides; the second find stops
        // here, before the piece tests.
        if (now->count(key)) return true;
        const auto& myBoxes = Boxes(ms);
        const auto& theirBoxes = Boxes(os);
        for (size_t i = 0; i < ms.shapes.size(); ++i) {
          for (size_t j = 0; j < os.shapes.size(); ++j) {
            if (!BoxesTouch(myBoxes[i], theirBoxes[j])) continue;
            // The first pair of pieces that overlaps settles the contact and supplies its point.
            // Further overlapping pieces add nothing, so a mesh gives one contact per other
            // collider.
            if (!b2TestOverlap(ms.shapes[i].get(), 0, os.shapes[j].get(), 0, ms.xf, os.xf)) continue;
            const b2Vec2 p = ContactPoint(ms.shapes[i].get(), ms.xf, os.shapes[j].get(), os.xf);
            Pair pair;
            pair.a = selfFirst ? self : other;
            pair.b = selfFirst ? other : self;
            pair.trigger = self->isTrigger || other->isTrigger;
            // The plane has no height, so the point is put midway between the two objects: origins
            // at heights 0 and 2 give a y of 1. The plane's y goes back to world z.
            pair.point = {p.x, 0.5f * (ms.origin.y + os.origin.y), p.y};
            now->emplace(key, pair);
            return true;
          }
        }
        return true;
      }
    };
    for (Collider* c : colliders) {
      ColliderState& st = S(*c);
      if (!c->IsAlive() || !Body(*c) || st.proxy == b2_nullNode) continue;
      Query q{this, c, &now};
      tree.Query(&q, PlaceBox(st.localBox, st.xf));
    }
    return now;
  }

  // Tells self's side about other. The other side is presented as its body's object when it has a
  // body, so handlers see the whole moving thing rather than a child part.
  static void Send(Collider& self, Collider& other, const Notice& n) {
    Rigidbody* otherRb = other.attachedRigidbody();
    Object& otherObj = otherRb ? otherRb->gameObject() : other.gameObject();
    Collision col;
    col.collider = &other;
    col.rigidbody = otherRb;
    col.transform = &otherObj.transform();
    col.gameObject = &otherObj;
    col.point = n.point;
    Rigidbody* selfRb = self.attachedRigidbody();
    // Null when the body sits on the collider's own object, otherwise that object's components
    // would be called twice.
    Object* second = selfRb && &selfRb->gameObject() != &self.gameObject() ? &selfRb->gameObject() : nullptr;
    auto guard = [&] { return n.a.get() && n.b.get(); };
    // The contact points to a Collision on this stack frame, so a handler must copy what it wants
    // to keep.
    Contact contact{.phase = n.phase, .kind = n.trigger ? ContactKind::Trigger : ContactKind::Collision, .collision = &col};
    SendToObjects(&self.gameObject(), second, guard, [&](Component& c) { c.OnContact(contact); });
  }

  // The side with the lower serial hears first. Its handlers may destroy either collider, so both
  // references are read again before the other side is told.
  static void Deliver(const Notice& n) {
    Collider* a = n.a.get();
    Collider* b = n.b.get();
    if (!a || !b) return;
    Send(*a, *b, n);
    if (!n.a.get() || !n.b.get()) return;
    Send(*b, *a, n);
  }
};

// ---------------------------------------------------------------------------------------------
// Board-plane components
// ---------------------------------------------------------------------------------------------

Collider::Collider() : state_(std::make_unique<ColliderState>()) {}

// Last chance to unregister if neither OnDisable nor OnDestroy did; the world would otherwise keep
// a dangling pointer.
Collider::~Collider() {
  if (state_->world) state_->world->Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return PhysicsWorld::Impl::Body(*this); }

// Counts the pieces Box2D accepted, not those BuildShapes offered. It may build them on the spot,
// which is why constness is cast away, and it gives 0 outside a world.
size_t Collider::shapeCount() const {
  if (!state_->world) return 0;
  state_->world->impl_->Sync(const_cast<Collider&>(*this));  // the pieces for its scale now
  return state_->shapes.size();
}
bool Collider::inWorld() const { return state_->world != nullptr; }

void Collider::OnEnable() { engine().Service<PhysicsWorld>().Add(*this); }
void Collider::OnDisable() {
  if (state_->world) state_->world->Remove(*this);
}
void Collider::OnDestroy() {
  if (state_->world) state_->world->Remove(*this);
}
void Collider::MarkShapeDirty() {
  state_->dirty = true;
  // The collider's own flag is not enough: without marking the world, a ray cast made while no
  // transform has moved would skip the sync and hit the old shape.
  if (state_->world) state_->world->MarkStale();
}

// Pieces are made from the mesh at rebuild time, so edits to the same mesh object show only after
// the next rebuild.
void MeshCollider::SetMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  MarkShapeDirty();
}

// Drops y from each triangle and makes it one piece, with mesh z as the plane's y. Triangles
// standing upright collapse to a line and are refused later by MakeShape.
void MeshCollider::BuildShapes(Vec3 scale, std::vector<PlaneShape>& out) const {
  if (!mesh_) return;
  const auto& v = mesh_->vertices;
  const auto& tri = mesh_->triangles;
  if (tri.size() % 3 != 0)
    Log::Error("Mesh of collider '" + name() + "' has " + std::to_string(tri.size()) + " triangle indices, not a multiple of 3");
  bool badIndex = false;
  // Leftover indices at the end are ignored: 7 indices give two triangles.
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    PlaneShape piece;
    for (int k = 0; k < 3; ++k) {
      const int idx = tri[i + k];
      // A bad index loses its own triangle and the rest are kept. The error is logged once after
      // the loop instead of once per triangle.
      if (idx < 0 || static_cast<size_t>(idx) >= v.size()) {
        badIndex = true;
        piece.polygon.clear();
        break;
      }
      piece.polygon.push_back({v[idx].x * scale.x, v[idx].z * scale.z});
    }
    if (piece.polygon.size() == 3) out.push_back(std::move(piece));
  }
  if (badIndex) Log::Error("Mesh of collider '" + name() + "' has triangle indices outside its vertices; those triangles are skipped");
}

namespace {
// NaN fails the first comparison, so it is refused together with zero, negative and infinite
// values.
bool CheckPositive(float v, const char* what, const std::string& owner) {
  if (v > 0 && std::isfinite(v)) return true;
  Log::Error(std::string(what) + " of '" + owner + "' must be above 0, not " + std::to_string(v) + "; kept as it was");
  return false;
}
}  // namespace

void SphereCollider::SetRadius(float r) {
  if (!CheckPositive(r, "Sphere collider radius", name())) return;
  radius_ = r;
  MarkShapeDirty();
}
void SphereCollider::SetCenter(Vec3 c) {
  center_ = c;
  MarkShapeDirty();
}
void SphereCollider::BuildShapes(Vec3 scale, std::vector<PlaneShape>& out) const {
  // A circle cannot be stretched, so the largest axis scale is used, height included: a radius of
  // 0.5 under a scale of (1, 3, 2) becomes 1.5. The centre is still scaled axis by axis, with
  // signs.
  const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  PlaneShape piece;
  piece.center = {center_.x * scale.x, center_.z * scale.z};
  piece.radius = radius_ * s;
  out.push_back(piece);
}

void BoxCollider::SetSize(Vec3 s) {
  // Height is not checked because the flattened shape does not use it.
  if (!CheckPositive(s.x, "Box collider width", name()) || !CheckPositive(s.z, "Box collider depth", name())) return;
  size_ = s;
  MarkShapeDirty();
}
void BoxCollider::SetCenter(Vec3 c) {
  center_ = c;
  MarkShapeDirty();
}
void BoxCollider::BuildShapes(Vec3 scale, std::vector<PlaneShape>& out) const {
  // A negative scale turns the half extents negative and reverses the corner order, which
  // MakeShape accepts. A zero scale collapses the box, and MakeShape drops it.
  const float hx = 0.5f * size_.x * scale.x, hz = 0.5f * size_.z * scale.z;
  const Vec2 c{center_.x * scale.x, center_.z * scale.z};
  PlaneShape piece;
  piece.polygon = {{c.x - hx, c.y - hz}, {c.x + hx, c.y - hz}, {c.x + hx, c.y + hz}, {c.x - hx, c.y + hz}};
  out.push_back(std::move(piece));
}

void Rigidbody::OnEnable() { engine().Service<PhysicsWorld>().Add(*this); }
void Rigidbody::OnDisable() {
  if (world_) world_->Remove(*this);
}
void Rigidbody::OnDestroy() {
  if (world_) world_->Remove(*this);
}

// ---------------------------------------------------------------------------------------------
// Board-plane world
// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

// Colliders and bodies may outlive the world. Clearing their back-pointers keeps their destructors
// from calling Remove on it; the proxies need no separate removal, as the tree goes with impl_.
PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : impl_->colliders) {
    c->state_->world = nullptr;
    c->state_->shapes.clear();
    c->state_->boxes.clear();
    c->state_->proxy = b2_nullNode;
  }
  for (Rigidbody* rb : impl_->bodies) rb->world_ = nullptr;
}

// Only registers the collider; its pieces are made at the next sync. Adding one that is already in
// a world does nothing.
void PhysicsWorld::Add(Collider& c) {
  ColliderState& st = *c.state_;
  if (st.world) return;
  st.world = this;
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
  // Also means that a collider leaving the world gets no Exit notice, since exits are read from
  // this map.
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
    // Skipping a body at rest avoids writing its transform, which could count as a change and
    // force colliders to sync again.
    if (rb->velocity == Vec3{}) continue;
    Transform& t = rb->transform();
    t.SetPosition(t.position() + rb->velocity * dt);
  }
  // Runs after the bodies have moved, so contacts are found at the new positions.
  w.SyncForStep();
  auto now = w.Detect();

  std::vector<Impl::Notice> enters, stays, exits;
  for (auto& [key, pair] : now) {
    auto it = w.touching.find(key);
    // A change to isTrigger during a contact therefore does not give a pair that began as a
    // collision a trigger Exit.
    if (it != w.touching.end()) pair.trigger = it->second.trigger;  // keeps the kind it began with
    auto& list = it == w.touching.end() ? enters : stays;
    list.push_back({it == w.touching.end() ? ContactPhase::Enter : ContactPhase::Stay, pair.trigger, pair.a, pair.b, pair.point});
  }
  // An Exit carries the point from the last step in which the pair touched, as there is no current
  // one.
  for (auto& [key, pair] : w.touching)
    if (!now.count(key)) exits.push_back({ContactPhase::Exit, pair.trigger, pair.a, pair.b, pair.point});
  // Stored before any handler runs, so that a Remove called from a handler erases from the current
  // map and contactCount gives this step's number.
  w.touching = std::move(now);

  // Handlers run from here on: they may free nothing, but may destroy, disable or move anything.
  for (auto* list : {&enters, &stays, &exits})
    for (const auto& n : *list) Impl::Deliver(n);
}

// Casts in the board plane: the direction's y is ignored and the hit keeps the origin's height.
// Returns the nearest solid collider, with the distance measured in the plane; hit is reset first,
// so a miss leaves it empty.
bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
  hit = RaycastHit{};
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
    Log::Error("Raycast with an origin, direction or length that is not a number");
    return false;
  }
  const b2Vec2 d(direction.x, direction.z);
  const float len = d.Length();
  // A ray pointing straight up or down has no length in the plane and hits nothing. The negated
  // test refuses zero and negative lengths.
  if (len < 1e-6f || !(maxDistance > 0)) return false;
  const float reach = std::min(maxDistance, kMaxRayLength);
  impl_->SyncIfStale();

  b2RayCastInput input;
  input.p1 = b2Vec2(origin.x, origin.z);
  // Makes the segment exactly reach long whatever the length of direction, so a hit fraction times
  // reach is a distance. Direction (0, 0, 2) with reach 10 ends 10 units along z, and a fraction
  // of 0.3 means a distance of 3.
  input.p2 = input.p1 + (reach / len) * d;
  input.maxFraction = 1;

  struct Cast {
    Impl* w;
    b2Vec2 origin;
    Collider* best = nullptr;
    b2RayCastOutput bestOut{};

    // Whether the collider's pieces hold the ray's origin (it is then passed over).
    bool Holds(Collider& c) const {
      ColliderState& st = Impl::S(c);
      for (auto& shape : st.shapes)
        if (shape->TestPoint(st.xf, origin)) return true;
      return false;
    }
    // The returned fraction becomes the tree's new ray length. Giving back the incoming value
    // leaves the ray as it was, and a smaller one cuts off everything farther away.
    float RayCastCallback(const b2RayCastInput& in, int32 id) {
      auto* c = static_cast<Collider*>(w->tree.GetUserData(id));
      // A collider holding the origin is ignored as a whole, even if another of its pieces lies
      // ahead, so a ray started inside an object does not hit that object.
      if (!c->IsAlive() || c->isTrigger || Holds(*c)) return in.maxFraction;
      ColliderState& st = Impl::S(*c);
      b2RayCastInput piece = in;
      bool struck = false;
      for (auto& shape : st.shapes) {
        b2RayCastOutput out;
        if (!shape->RayCast(&out, piece, st.xf, 0)) continue;
        struck = true;
        // Overwriting is right without comparing distances, because the ray was already shortened
        // to the best hit so far.
        best = c;
        bestOut = out;
        piece.maxFraction = out.fraction;  // only closer pieces from here on
      }
      return struck ? piece.maxFraction : in.maxFraction;
    }
  } cast{impl_.get(), input.p1};
  impl_->tree.RayCast(&cast, input);
  if (!cast.best) return false;

  Collider* c = cast.best;
  const float dist = cast.bestOut.fraction * reach;
  const b2Vec2 p = input.p1 + (dist / len) * d;
  hit.collider = c;
  hit.rigidbody = c->attachedRigidbody();
  hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &c->transform();
  hit.point = {p.x, origin.y, p.y};
  hit.normal = {cast.bestOut.normal.x, 0, cast.bestOut.normal.y};
  hit.distance = dist;
  return true;
}

size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
size_t PhysicsWorld::contactCount() const { return impl_->touching.size(); }

namespace Physics {
bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
  return Engine::Current().Service<PhysicsWorld>().Raycast(origin, direction, hit, maxDistance);
}
void SyncTransforms() { Engine::Current().Service<PhysicsWorld>().SyncTransforms(); }
}  // namespace Physics

// ---------------------------------------------------------------------------------------------
// 2D state
// ---------------------------------------------------------------------------------------------

struct Collider2DState {
  PhysicsWorld2D* world = nullptr;
  unsigned long long serial = 0;
  b2Body* body = nullptr;     // the body its fixture is on
  b2Fixture* fixture = nullptr;
  bool ownBody = false;       // body is its own static one
  // The rigidbody whose Box2D body carries the fixture, null for a collider on its own static
  // body. A difference from the attached body means a rebuild.
  Rigidbody2D* builtFor = nullptr;
  Vec3 builtScale;
  bool built = false;
  bool dirty = true;
  bool badPoseLogged = false;
};

struct Rigidbody2DState {
  PhysicsWorld2D* world = nullptr;
  b2Body* body = nullptr;
  // Compared with the object's current pose to tell a move made by hand from the world's own
  // result.
  b2Transform written = Identity();  // the object's pose as the world last left it
  // Set when fixtures, density or body type change, so that the mass is worked out once after all
  // of them are settled.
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
  struct Notice {
    ContactPhase phase;
    Pair pair;
    Ref<Collider2D> a, b;
  };

  // With sleeping off, no body has to be woken when gravity or another setting changes.
  explicit Impl(Engine& e) : engine(e), world(b2Vec2(0.f, -9.81f)) { world.SetAllowSleeping(false); }

  Engine& engine;
  b2World world;
  std::vector<Collider2D*> colliders;
  std::vector<Rigidbody2D*> bodies;
  unsigned long long nextSerial = 1;
  std::map<PairKey, Pair> touching;

  static Collider2DState& S(Collider2D& c) { return *c.state_; }
  static Rigidbody2DState& S(Rigidbody2D& rb) { return *rb.state_; }

  void DropFixture(Collider2D& c) {
    Collider2DState& st = S(c);
    // A fixture on a shared body is removed alone, and the body's mass must then be set again,
    // because Box2D recomputes it from the remaining fixtures' densities.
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

  // Puts the collider's shape on its rigidbody's Box2D body, or on a static body of its own when
  // it has none. The serial stays, so a rebuilt collider that is still touching goes on with Stay
  // and not a new Enter.
  void Rebuild(Collider2D& c, Rigidbody2D* rb, Vec3 scale, const b2Transform& pose) {
    Collider2DState& st = S(c);
    DropFixture(c);
    PlaneShape piece;
    c.BuildShape(scale, piece);
    b2Transform rel = Identity();
    if (rb) {
      st.body = S(*rb).body;
      // The collider's pose as seen from the body: a body at (5, 0) without a turn and a collider
      // at (6, 1) give an offset of (1, 1). SyncBodies must have run first, or the body's
      // transform would be out of date.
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
    // Set before the shape is tried, so a collider whose shape is refused is not rebuilt, and its
    // error not logged again, at every step.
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
    // Detect finds its way from a Box2D fixture back to the collider through this pointer.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    st.fixture = st.body->CreateFixture(&fd);  // Box2D copies the shape
    if (rb) S(*rb).massDirty = true;
  }

  // Box2D derives mass from density, but the component states a total, so the inertia is scaled to
  // match. Densities giving mass 4 and inertia 8 with a wanted mass of 2 end as mass 2 and inertia
  // 4.
  static void ApplyMass(Rigidbody2D& rb) {
    b2Body* b = S(rb).body;
    S(rb).massDirty = false;
    if (b->GetType() != b2_dynamicBody) return;
    // Restores the density-based figures first; otherwise the values set by the previous call
    // would be scaled again.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    // Without any mass from fixtures the factor is 0: the body gets its mass but no inertia, so
    // torque does not turn it.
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
      if (st.body->GetType() != type) {
        st.body->SetType(type);
        // ApplyMass does nothing for a kinematic body, so a body turned dynamic needs its mass set
        // now.
        st.massDirty = true;
      }
      st.body->SetGravityScale(rb->gravityScale);
      const b2Transform pose = Pose2D(rb->transform());
      if (!Finite(pose)) continue;
      // A kinematic body goes where its object is; a dynamic one only when moved by hand.
      if (rb->isKinematic ? !SamePose(pose, st.body->GetTransform()) : !NearPose(pose, st.written)) {
        // Places the body without sweeping it through what lies between, and leaves its velocity
        // alone.
        st.body->SetTransform(pose.p, pose.q.GetAngle());
        st.written = pose;
      }
    }
  }

  void SyncColliders() {
    for (Collider2D* c : colliders) {
      if (!c->IsAlive()) continue;
      Collider2DState& st = S(*c);
      Rigidbody2D* rb = c->attachedRigidbody();
      // A rigidbody that is enabled but has no Box2D body cannot carry a fixture, so the collider
      // falls back to a static body of its own.
      if (rb && !S(*rb).body) rb = nullptr;
      const b2Transform pose = Pose2D(c->transform());
      const Vec3 scale = c->transform().lossyScale();
      if (!Finite(pose) || !Finite(scale)) {
        if (!st.badPoseLogged) Log::Error("Collider '" + c->name() + "' has a position, rotation or scale that is not a number");
        st.badPoseLogged = true;
        continue;
      }
      if (!st.built || st.dirty || rb != st.builtFor || !SameScale(scale, st.builtScale)) {
        Rebuild(*c, rb, scale, pose);
      } else if (st.ownBody && !SamePose(pose, st.body->GetTransform())) {
        st.body->SetTransform(pose.p, pose.q.GetAngle());
      }
      if (b2Fixture* f = st.fixture) {  // settings changed since the fixture was made
        if (f->IsSensor() != c->isTrigger) f->SetSensor(c->isTrigger);
        if (f->GetFriction() != c->friction) f->SetFriction(c->friction);
        if (f->GetRestitution() != c->bounciness) f->SetRestitution(c->bounciness);
        // SetDensity does not change the body's mass by itself, hence the flag. Box2D asserts on a
        // negative density.
        if (f->GetDensity() != c->density && c->density >= 0) {
          f->SetDensity(c->density);
          if (st.builtFor) S(*st.builtFor).massDirty = true;
        }
      }
    }
    // Left to the end so that a body with several changed colliders has its mass computed once.
    for (Rigidbody2D* rb : bodies)
      if (rb->IsAlive() && S(*rb).massDirty) ApplyMass(*rb);
  }

  // Must run right before the solver step: by the time contacts are read, the solver has already
  // changed the velocities that caused the impact.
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
    // A collider's own static body carries no rigidbody pointer, which marks it as standing still.
    if (!rb) return {0, 0};
    const Rigidbody2DState& st = S(*rb);
    // Linear velocity plus the turn about the centre: with velocity (1, 0), a spin of 2 radians
    // per second and a point 1 above the centre, the turn adds (-2, 0) and the result is (-1, 0).
    return st.velocity + b2Cross(st.angularVelocity, p - st.center);
  }

  void WriteBack() {
    for (Rigidbody2D* rb : bodies) {
      // Kinematic bodies take their pose from the object, so nothing is copied back for them.
      if (!rb->IsAlive() || rb->isKinematic) continue;
      Rigidbody2DState& st = S(*rb);
      const b2Transform& xf = st.body->GetTransform();
      Transform& t = rb->transform();
      // The 2D world has no depth, so the object's z is kept. Its rotation is replaced by a turn
      // about z alone.
      const float z = t.position().z;
      t.SetPosition({xf.p.x, xf.p.y, z});
      t.SetRotation(Quat::Euler(0, 0, xf.q.GetAngle() * kRad2Deg));
      // Read back from the transform, not copied from xf, so that rounding on the way through is
      // not mistaken for a move by hand at the next step.
      st.written = Pose2D(t);
    }
  }

  std::map<PairKey, Pair> Detect() {
    std::map<PairKey, Pair> now;
    for (b2Contact* k = world.GetContactList(); k; k = k->GetNext()) {
      // Box2D lists contacts as soon as the fixtures' bounds overlap; this keeps those that really
      // touch. It makes contacts only where one body is dynamic, so static and kinematic pairs do
      // not appear.
      if (!k->IsTouching()) continue;
      b2Fixture* fa = k->GetFixtureA();
      b2Fixture* fb = k->GetFixtureB();
      auto* a = reinterpret_cast<Collider2D*>(fa->GetUserData().pointer);
      auto* b = reinterpret_cast<Collider2D*>(fb->GetUserData().pointer);
      if (!a || !b || !a->IsAlive() || !b->IsAlive()) continue;
      // Fixtures are swapped together with colliders, so that velA below belongs to the lower
      // serial.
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
        p.point = (1.f / static_cast<float>(k->GetManifold()->pointCount)) * sum;
      } else {
        // Sensors get no manifold from Box2D, so their point is worked out from the shapes.
        p.point = ContactPoint(fa->GetShape(), fa->GetBody()->GetTransform(), fb->GetShape(), fb->GetBody()->GetTransform());
      }
      p.velA = MotionAt(fa, p.point);
      p.velB = MotionAt(fb, p.point);
      now.emplace(key, p);
    }
    return now;
  }

  static void Send(Collider2D& self, Collider2D& other, const Notice& n, bool selfIsA) {
    Rigidbody2D* otherRb = S(other).builtFor;
    Object& otherObj = otherRb ? otherRb->gameObject() : other.gameObject();
    // The other side's velocity as seen from self. If A moved at (3, 0) into a resting B, A is
    // told (-3, 0) and B is told (3, 0).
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
    Object* second = selfRb && &selfRb->gameObject() != &self.gameObject() ? &selfRb->gameObject() : nullptr;
    auto guard = [&] { return n.a.get() && n.b.get(); };
    Contact contact{.phase = n.phase, .kind = n.pair.trigger ? ContactKind::Trigger : ContactKind::Collision, .collision2D = &col};
    SendToObjects(&self.gameObject(), second, guard, [&](Component& c) { c.OnContact(contact); });
  }

  static void Deliver(const Notice& n) {
    Collider2D* a = n.a.get();
    Collider2D* b = n.b.get();
    if (!a || !b) return;
    Send(*a, *b, n, true);
    if (!n.a.get() || !n.b.get()) return;
    Send(*b, *a, n, false);
  }
};

// ---------------------------------------------------------------------------------------------
// 2D components
// ---------------------------------------------------------------------------------------------

Collider2D::Collider2D() : state_(std::make_unique<Collider2DState>()) {}
Collider2D::~Collider2D() {
  if (state_->world) state_->world->Remove(*this);
}

// Looked up afresh on each call, nearest object first; SyncColliders compares the result with
// builtFor to notice a new parent or a disabled body.
Rigidbody2D* Collider2D::attachedRigidbody() const {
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
// No world flag is needed, because SyncColliders looks at every collider at each step.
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
  // Only x and y count here: a radius of 0.5 under a scale of (2, -3, 9) becomes 1.5.
  out.radius = radius_ * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

void BoxCollider2D::SetSize(Vec2 s) {
  if (!CheckPositive(s.x, "Box collider width", name()) || !CheckPositive(s.y, "Box collider height", name())) return;
  size_ = s;
  MarkShapeDirty();
}
void BoxCollider2D::SetOffset(Vec2 o) {
  offset_ = o;
  MarkShapeDirty();
}
void BoxCollider2D::BuildShape(Vec3 scale, PlaneShape& out) const {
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

// Outside a world there is no body and the force is lost, not saved. Inside one, it adds up until
// the next step uses it.
void Rigidbody2D::AddForce(Vec2 f) {
  if (state_->body) state_->body->ApplyForceToCenter(b2Vec2(f.x, f.y), true);
}
void Rigidbody2D::AddTorque(float torque) {
  if (state_->body) state_->body->ApplyTorque(torque, true);
}
// Reads the Box2D body when there is one, so a transform moved by hand shows here only after the
// next step has synced it.
Vec2 Rigidbody2D::position() const {
  if (state_->body) return {state_->body->GetPosition().x, state_->body->GetPosition().y};
  const Vec3 p = transform().position();
  return {p.x, p.y};
}
float Rigidbody2D::rotation() const {
  if (state_->body) return state_->body->GetAngle() * kRad2Deg;
  return Pose2D(transform()).q.GetAngle() * kRad2Deg;
}
Vec2 Rigidbody2D::velocity() const {
  if (!state_->body) return {};
  const b2Vec2 v = state_->body->GetLinearVelocity();
  return {v.x, v.y};
}
// Has no effect before the rigidbody joins a world, since the velocity lives in the Box2D body.
void Rigidbody2D::SetVelocity(Vec2 v) {
  if (state_->body) state_->body->SetLinearVelocity(b2Vec2(v.x, v.y));
}
float Rigidbody2D::angularVelocity() const { return state_->body ? state_->body->GetAngularVelocity() * kRad2Deg : 0.f; }
// Takes degrees per second; Box2D works in radians.
void Rigidbody2D::SetAngularVelocity(float dps) {
  if (state_->body) state_->body->SetAngularVelocity(dps * kDeg2Rad);
}
void Rigidbody2D::SetMass(float m) {
  if (!(m > 0) || !std::isfinite(m)) {
    Log::Error("Rigidbody2D '" + name() + "' can't take mass " + std::to_string(m));
    return;
  }
  mass_ = m;
  state_->massDirty = true;
  // Applied at once so that forces before the next step meet the new mass. Without a body the
  // value waits in mass_ until Add uses it.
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

void PhysicsWorld2D::Add(Collider2D& c) {
  Collider2DState& st = *c.state_;
  if (st.world) return;
  st.world = this;
  st.serial = impl_->nextSerial++;
  st.dirty = true;
  impl_->colliders.push_back(&c);
}

// Pairs with this collider are erased without an Exit notice, as they must not keep its pointer.
void PhysicsWorld2D::Remove(Collider2D& c) {
  Collider2DState& st = *c.state_;
  if (st.world != this) return;
  impl_->DropFixture(c);
  st.world = nullptr;
  std::erase(impl_->colliders, &c);
  std::erase_if(impl_->touching, [&](const auto& kv) { return kv.second.a == &c || kv.second.b == &c; });
}

// The body is created at once, unlike a collider's fixture, so velocities and forces can be set as
// soon as the component is enabled.
void PhysicsWorld2D::Add(Rigidbody2D& rb) {
  Rigidbody2DState& st = *rb.state_;
  if (st.world) return;
  st.world = this;
  b2BodyDef def;
  def.type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
  b2Transform pose = Pose2D(rb.transform());
  // A broken pose starts the body at the origin; SyncBodies moves it once the pose can be read.
  if (!Finite(pose)) pose = Identity();
  def.position = pose.p;
  def.angle = pose.q.GetAngle();
  def.gravityScale = rb.gravityScale;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  st.body = impl_->world.CreateBody(&def);
  st.written = pose;
  st.massDirty = true;
  Impl::ApplyMass(rb);
  impl_->bodies.push_back(&rb);
}

void PhysicsWorld2D::Remove(Rigidbody2D& rb) {
  Rigidbody2DState& st = *rb.state_;
  if (st.world != this) return;
  // Fixtures on the body go with it; their colliders rebuild on their own bodies at the next step.
  for (Collider2D* c : impl_->colliders) {
    Collider2DState& cs = *c->state_;
    // These pointers must be cleared, as DestroyBody frees the fixtures; DropFixture would
    // otherwise work on freed memory at the next rebuild.
    if (cs.builtFor != &rb) continue;
    cs.fixture = nullptr;
    cs.body = nullptr;
    cs.builtFor = nullptr;
    cs.built = false;
  }
  impl_->world.DestroyBody(st.body);
  st.body = nullptr;
  st.world = nullptr;
  std::erase(impl_->bodies, &rb);
}

void PhysicsWorld2D::OnObjectFreed(Object& obj) {
  // A copy again, since Remove changes the list being walked.
  for (Collider2D* c : std::vector<Collider2D*>(impl_->colliders))
    if (&c->gameObject() == &obj) Remove(*c);
  for (Rigidbody2D* rb : std::vector<Rigidbody2D*>(impl_->bodies))
    if (&rb->gameObject() == &obj) Remove(*rb);
}

// The order matters: bodies are placed before colliders measure their offsets from them, motion is
// recorded before the solver changes it, and poses are written back before handlers run, so those
// see the new positions.
void PhysicsWorld2D::FixedStep(float dt) {
  Impl& w = *impl_;
  w.SyncBodies();
  w.SyncColliders();
  w.RecordMotion();
  // 8 velocity and 3 position iterations; more give stiffer contacts at more cost.
  w.world.Step(dt, 8, 3);
  w.WriteBack();
  auto now = w.Detect();

  std::vector<Impl::Notice> enters, stays, exits;
  for (auto& [key, pair] : now) {
    auto it = w.touching.find(key);
    if (it != w.touching.end()) pair.trigger = it->second.trigger;
    auto& list = it == w.touching.end() ? enters : stays;
    list.push_back({it == w.touching.end() ? ContactPhase::Enter : ContactPhase::Stay, pair, pair.a, pair.b});
  }
  for (auto& [key, pair] : w.touching)
    if (!now.count(key)) exits.push_back({ContactPhase::Exit, pair, pair.a, pair.b});
  w.touching = std::move(now);

  // Runs after Step has returned, when Box2D again allows bodies and fixtures to be created or
  // destroyed, so handlers may do either.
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
