// The board-plane world's state, shared by its parts (the world's step, its components, ray casts).
#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/physics_shapes.h"

namespace eng {

using namespace physics_detail;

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
  Vec3 origin;           // world position of its object, as of the last sync
  float reach = 0;       // how far its pieces (with their skin) reach from its origin in the plane
  bool skipped = false;  // left where it was at this step: it cannot touch any body
  Vec3 builtScale;
  bool dirty = true;
  bool badPoseLogged = false;
  std::uint64_t syncedAt = 0;    // Transform::Changes() when its pose was last read
  std::uint64_t poseSerial = 1;  // grows whenever xf changes
  std::uint64_t boxesFor = 0;
  // The attached body, good while Object::StructureChanges() reads rbAt.
  mutable Rigidbody* rb = nullptr;
  mutable std::uint64_t rbAt = 0;
};

// The board plane: world (x, z) is Box2D (x, y); the angle turns the object's right axis.
inline b2Transform BoardPose(Vec3 p, Quat q) {
  const Vec3 r = q * Vec3::Right();
  float angle;
  if (r.x * r.x + r.z * r.z > 1e-8f) {
    angle = std::atan2(r.z, r.x);
  } else {  // right axis points up or down: read the turn from the forward axis
    const Vec3 f = q * Vec3::Forward();
    angle = std::atan2(-f.x, f.z);
  }
  return b2Transform(b2Vec2(p.x, p.z), b2Rot(angle));
}
inline Rigidbody* FindAttachedBody(const Object& obj) {
  Rigidbody* found = nullptr;
  for (const Object* o = &obj; o && !found; o = o->parent())
    o->ForEachComponent<Rigidbody>([&found](Rigidbody* rb) {
      if (rb->enabled()) found = rb;
      return found != nullptr;
    });
  return found;
}

// Bounds of a box in a collider's space, placed by xf.
inline b2AABB PlaceBox(const b2AABB& local, const b2Transform& xf) {
  const b2Vec2 corners[4] = {local.lowerBound,
                             {local.upperBound.x, local.lowerBound.y},
                             local.upperBound,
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

inline bool BoxesTouch(const b2AABB& a, const b2AABB& b) {
  // A margin over the exact test's tolerance: the exact test decides.
  constexpr float m = b2_linearSlop;
  return a.lowerBound.x - m <= b.upperBound.x && b.lowerBound.x - m <= a.upperBound.x &&
         a.lowerBound.y - m <= b.upperBound.y && b.lowerBound.y - m <= a.upperBound.y;
}

struct PhysicsWorld::Impl {
  struct Pair {
    Collider* a = nullptr;  // lower serial
    Collider* b = nullptr;
    bool trigger = false;
    Vec3 point;
  };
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
  unsigned long long nextSerial = 1;
  std::map<PairKey, Pair> touching;

  static ColliderState& S(Collider& c) { return *c.state_; }

  static Rigidbody* Body(const Collider& c) {
    ColliderState& st = *c.state_;
    const std::uint64_t at = Object::StructureChanges();
    if (st.rbAt != at) {
      st.rb = FindAttachedBody(c.gameObject());
      st.rbAt = at;
    }
    return st.rb;
  }

  void DropShapes(Collider& c) {
    ColliderState& st = S(c);
    if (st.proxy != b2_nullNode) tree.DestroyProxy(st.proxy);
    st.proxy = b2_nullNode;
    st.shapes.clear();
    st.boxes.clear();
  }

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
      st.localBox = st.shapes.empty() ? box
                                      : b2AABB{b2Min(st.localBox.lowerBound, box.lowerBound),
                                               b2Max(st.localBox.upperBound, box.upperBound)};
      st.shapes.push_back(std::move(shape));
    }
    st.reach = 0;
    if (!st.shapes.empty()) {
      st.proxy = tree.CreateProxy(PlaceBox(st.localBox, st.xf), &c);
      for (float x : {st.localBox.lowerBound.x, st.localBox.upperBound.x})
        for (float y : {st.localBox.lowerBound.y, st.localBox.upperBound.y})
          st.reach = std::max(st.reach, std::hypot(x, y));
    }
    st.builtScale = scale;
    st.dirty = false;
    ++st.poseSerial;
  }

  // Each piece's bounds where the collider is now (made when a test first needs them).
  static const std::vector<b2AABB>& Boxes(ColliderState& st) {
    if (st.boxesFor != st.poseSerial) {
      st.boxes.resize(st.shapes.size());
      for (size_t i = 0; i < st.shapes.size(); ++i) st.shapes[i]->ComputeAABB(&st.boxes[i], st.xf, 0);
      st.boxesFor = st.poseSerial;
    }
    return st.boxes;
  }

  void Sync(Collider& c) {
    ColliderState& st = S(c);
    const std::uint64_t changes = Transform::Changes();
    if (!st.dirty && st.syncedAt == changes) return;  // nothing moved anywhere since
    st.syncedAt = changes;
    Vec3 pos, scale;
    Quat rot;
    c.transform().WorldPose(pos, rot, scale);
    const b2Transform xf = BoardPose(pos, rot);
    if (!Finite(xf) || !Finite(scale) || !std::isfinite(pos.y)) {
      if (!st.badPoseLogged)
        Log::Error("Collider '" + c.name() + "' has a position, rotation or scale that is not a number");
      st.badPoseLogged = true;
      st.syncedAt = 0;  // read again whenever needed
      return;           // stays where it was
    }
    st.origin = pos;
    if (st.dirty || !SameScale(scale, st.builtScale)) {
      st.xf = xf;
      Rebuild(c, scale);
      return;
    }
    if (SamePose(xf, st.xf)) return;
    const b2Vec2 moved = xf.p - st.xf.p;
    st.xf = xf;
    ++st.poseSerial;
    if (st.proxy != b2_nullNode) tree.MoveProxy(st.proxy, PlaceBox(st.localBox, xf), moved);
  }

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
  bool stale = true;

  // Before a step's contact test. Without a collider on a body there is nothing to test, and the
  // others are brought up to date when something needs them (a ray cast, a body's test); only new
  // or reshaped pieces are made now. With bodies, every collider on a body is brought up to date,
  // and every other one too unless it provably cannot touch any of them (Reach).
  void SyncForStep() {
    bodyBoxes.clear();
    for (Collider* c : colliders) {
      if (!c->IsAlive() || !Body(*c)) continue;
      S(*c).skipped = false;
      Sync(*c);
      if (S(*c).proxy != b2_nullNode) bodyBoxes.push_back(PlaceBox(S(*c).localBox, S(*c).xf));
    }
    pivots.clear();
    bool anySkipped = false;
    for (Collider* c : colliders) {
      if (!c->IsAlive() || Body(*c)) continue;
      ColliderState& st = S(*c);
      st.skipped = false;
      if (bodyBoxes.empty()) {  // nothing to touch: only new or reshaped pieces are made
        if (st.dirty) Sync(*c);
        anySkipped = true;
        continue;
      }
      Vec2 centre;
      float radius;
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
    if (since == 0 || Transform::LastReparent() > since) return false;
    const Transform* turned = nullptr;
    bool above = false;
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
      if (t->positionChangedAt() > since || t->scaleChangedAt() > since) return false;
      if (above) {
        const Vec3 s = t->localScale();
        if (std::fabs(s.x) != std::fabs(s.y) || std::fabs(s.x) != std::fabs(s.z)) return false;
      }
      if (t->rotationChangedAt() > since) {
        if (turned) return false;
        turned = t;
        above = true;
      }
    }
    if (!turned) {  // nothing along its parents changed: it is where it was
      centre = {st.xf.p.x, st.xf.p.y};
      radius = st.reach;
      return true;
    }
    Vec3 pivot;
    auto it = std::find_if(pivots.begin(), pivots.end(), [&](const auto& p) { return p.first == turned; });
    if (it != pivots.end()) {
      pivot = it->second;
    } else {
      pivot = turned->position();
      pivots.emplace_back(turned, pivot);
    }
    const float d = (st.origin - pivot).Length();
    centre = {pivot.x, pivot.z};
    radius = d + st.reach + 1e-4f * (1 + d);  // and room for rounding
    return std::isfinite(radius);
  }

  bool NearAnyBody(Vec2 centre, float radius) const {
    const float r = radius + b2_linearSlop;
    for (const b2AABB& box : bodyBoxes) {
      const float dx = std::max({box.lowerBound.x - centre.x, 0.f, centre.x - box.upperBound.x});
      const float dy = std::max({box.lowerBound.y - centre.y, 0.f, centre.y - box.upperBound.y});
      if (dx * dx + dy * dy <= r * r) return true;
    }
    return false;
  }
  std::vector<b2AABB> bodyBoxes;                          // this step's, of the colliders on bodies
  std::vector<std::pair<const Transform*, Vec3>> pivots;  // this step's, of turned parents

  // Every touching pair now, from the pieces of the colliders that have a body.
  std::map<PairKey, Pair> Detect() {
    std::map<PairKey, Pair> now;
    struct Query {
      Impl* w;
      Collider* self;
      std::map<PairKey, Pair>* now;
      bool QueryCallback(int32 id) {
        Collider* other = static_cast<Collider*>(w->tree.GetUserData(id));
        if (other == self || !other->IsAlive()) return true;
        ColliderState& ms = S(*self);
        ColliderState& os = S(*other);
        if (os.skipped) return true;  // out of reach of every body
        Rigidbody* mine = Body(*self);
        if (Rigidbody* theirs = Body(*other); theirs && theirs == mine) return true;  // parts of one body
        const bool selfFirst = ms.serial < os.serial;
        const PairKey key = selfFirst ? PairKey{ms.serial, os.serial} : PairKey{os.serial, ms.serial};
        if (now->count(key)) return true;
        const auto& myBoxes = Boxes(ms);
        const auto& theirBoxes = Boxes(os);
        for (size_t i = 0; i < ms.shapes.size(); ++i) {
          for (size_t j = 0; j < os.shapes.size(); ++j) {
            if (!BoxesTouch(myBoxes[i], theirBoxes[j])) continue;
            if (!b2TestOverlap(ms.shapes[i].get(), 0, os.shapes[j].get(), 0, ms.xf, os.xf)) continue;
            const b2Vec2 p = ContactPoint(ms.shapes[i].get(), ms.xf, os.shapes[j].get(), os.xf);
            Pair pair;
            pair.a = selfFirst ? self : other;
            pair.b = selfFirst ? other : self;
            pair.trigger = self->isTrigger || other->isTrigger;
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
    Object* second = selfRb && &selfRb->gameObject() != &self.gameObject() ? &selfRb->gameObject() : nullptr;
    auto guard = [&] { return n.a.get() && n.b.get(); };
    Contact contact{
        .phase = n.phase, .kind = n.trigger ? ContactKind::Trigger : ContactKind::Collision, .collision = &col};
    SendToObjects(&self.gameObject(), second, guard, [&](Component& c) { c.OnContact(contact); });
  }

  static void Deliver(const Notice& n) {
    Collider* a = n.a.get();
    Collider* b = n.b.get();
    if (!a || !b) return;
    Send(*a, *b, n);
    if (!n.a.get() || !n.b.get()) return;
    Send(*b, *a, n);
  }
};

}  // namespace eng
