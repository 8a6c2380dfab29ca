/*
 * Casts a ray in the XZ plane and returns the nearest solid collider it meets. Origin and
 * direction lose their y, Box2D's tree proposes candidate colliders, and the local callback tests
 * their pieces, shortening the ray at each strike. The winning fraction is then turned back into a
 * distance and a 3D point at the origin's height. The free functions forward to the current
 * engine's PhysicsWorld.
 */
#include "board_world.h"

namespace eng {

namespace {
constexpr float kMaxRayLength = 1e6f;
}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
  hit = RaycastHit{};
  if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
    Log::Error("Raycast with an origin, direction or length that is not a number");
    return false;
  }
  const b2Vec2 d(direction.x, direction.z);
  const float len = d.Length();
  // Length is measured without y, so a straight vertical ray has none and misses.
  if (len < 1e-6f || !(maxDistance > 0)) return false;
  // An infinite maxDistance passes the checks above; the cap keeps the ray's end finite.
  const float reach = std::min(maxDistance, kMaxRayLength);
  impl_->SyncIfStale();

  b2RayCastInput input;
  input.p1 = b2Vec2(origin.x, origin.z);
  // The direction need not be normalized: (0, 0, 2) with a reach of 10 is scaled by 5, so fraction
  // 1 is exactly reach away.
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
    float RayCastCallback(const b2RayCastInput& in, int32 id) {
      auto* c = static_cast<Collider*>(w->tree.GetUserData(id));
      // Returning the unchanged fraction ignores this collider and lets the cast go on; returning
      // 0 would end it.
      if (!c->IsAlive() || c->isTrigger || Holds(*c)) return in.maxFraction;
      ColliderState& st = Impl::S(*c);
      b2RayCastInput piece = in;
      bool struck = false;
      for (auto& shape : st.shapes) {
        b2RayCastOutput out;
        if (!shape->RayCast(&out, piece, st.xf, 0)) continue;
        struck = true;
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
  // With a reach of 40, a fraction of 0.25 gives a distance of 10.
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

}  // namespace eng
