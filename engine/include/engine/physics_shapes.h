// Geometry and notice delivery shared by the two physics worlds (the board plane and the 2D
// world): both keep a collider's pieces as Box2D shapes in a plane.
#pragma once
#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/physics.h"

namespace eng::physics_detail {

// A pair of colliders by their registration serials, lower first.
using PairKey = std::pair<unsigned long long, unsigned long long>;

b2Transform Identity();
bool Finite(Vec3 v);
bool Finite(const b2Transform& xf);
bool SamePose(const b2Transform& a, const b2Transform& b);  // exactly
bool NearPose(const b2Transform& a, const b2Transform& b);  // within 1e-5 in each part
bool SameScale(Vec3 a, Vec3 b);                             // within 1e-5 relative

// A Box2D shape for one piece, its points moved by rel. Null for a piece Box2D cannot hold:
// degenerate pieces (meshes carry them, and a scale of zero makes them) are dropped silently,
// malformed ones are logged.
std::unique_ptr<b2Shape> MakeShape(const PlaneShape& piece, const b2Transform& rel, const std::string& owner);

// A point of the contact between two overlapping shapes: the middle of the contact manifold, or
// of the closest points when the manifold is empty (sensor overlaps within the skin).
b2Vec2 ContactPoint(const b2Shape* a, const b2Transform& xa, const b2Shape* b, const b2Transform& xb);

// Whether a size is above 0 and finite; logs the refusal (naming what and its owner) when not.
bool CheckPositive(float v, const char* what, const std::string& owner);

// Calls fn on every live component of the receiving objects (the collider's object, then its
// body's object when that is another one) while guard() holds. Components added by a handler
// wait for the next notice.
template <class Guard, class Fn>
void SendToObjects(Object* first, Object* second, Guard guard, Fn fn) {
  for (Object* obj : {first, second}) {
    if (!obj || !obj->IsAlive()) continue;
    std::vector<Ref<Component>> comps;
    comps.reserve(obj->components().size());
    for (auto& c : obj->components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
      if (!guard()) return;
      if (Component* c = r.get()) fn(*c);
    }
  }
}

}  // namespace eng::physics_detail
