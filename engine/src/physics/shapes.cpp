/*
 * Turns flat collider pieces into Box2D shapes, compares poses and scales, and reduces the contact
 * of two shapes to a single point. Shapes that Box2D could not handle are refused with a null
 * result, which callers must expect. The comparison helpers come in exact and tolerant forms, so
 * the choice between them decides whether tiny drift counts as a change.
 */
#include "engine/physics_shapes.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace eng::physics_detail {

namespace {

// Box2D welds polygon points closer than half a linear slop; keep well clear of that, and of
// the near-zero areas its centroid computation refuses.
constexpr float kMinSide = 2.f * b2_linearSlop;
constexpr float kMinArea = 1e-5f;

}  // namespace

b2Transform Identity() {
  b2Transform xf;
  xf.SetIdentity();
  return xf;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const b2Transform& xf) {
  return std::isfinite(xf.p.x) && std::isfinite(xf.p.y) && std::isfinite(xf.q.s) && std::isfinite(xf.q.c);
}
// Exact comparison: the smallest change counts, and a pose holding NaN differs even from itself.
bool SamePose(const b2Transform& a, const b2Transform& b) {
  return a.p.x == b.p.x && a.p.y == b.p.y && a.q.s == b.q.s && a.q.c == b.q.c;
}
bool NearPose(const b2Transform& a, const b2Transform& b) {
  constexpr float e = 1e-5f;
  return std::fabs(a.p.x - b.p.x) <= e && std::fabs(a.p.y - b.p.y) <= e && std::fabs(a.q.s - b.q.s) <= e &&
         std::fabs(a.q.c - b.q.c) <= e;
}
// The tolerance grows with the first argument but never falls below 1e-5: at 100 a difference of
// about 0.001 still matches.
bool SameScale(Vec3 a, Vec3 b) {
  auto near = [](float x, float y) { return std::fabs(x - y) <= 1e-5f * std::max(1.f, std::fabs(x)); };
  return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
}

// Applies rel to the points or the centre, so the shape is already in the target frame. A
// non-empty polygon wins over the radius, and the radius itself is not scaled.
std::unique_ptr<b2Shape> MakeShape(const PlaneShape& piece, const b2Transform& rel, const std::string& owner) {
  if (!piece.polygon.empty()) {
    const int n = static_cast<int>(piece.polygon.size());
    // This must come before the copy, because pts has a fixed size.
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
    // The shoelace sum gives twice the signed area: a unit square yields 2 or -2 depending on
    // winding, hence the absolute value and the half below. Doubles limit the loss when large
    // products cancel.
    double area2 = 0;
    for (int i = 0; i < n; ++i) {
      const b2Vec2& a = pts[i];
      const b2Vec2& b = pts[(i + 1) % n];
      area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
      // Every pair is compared, not just neighbours, since any two close points could be welded.
      for (int j = i + 1; j < n; ++j)
        if (b2Distance(pts[i], pts[j]) < kMinSide) return nullptr;
    }
    if (std::fabs(area2) * 0.5 < kMinArea) return nullptr;
    auto poly = std::make_unique<b2PolygonShape>();
    poly->Set(pts, n);
    return poly;
  }
  // The negated comparison also refuses NaN; infinity needs the second test.
  if (!(piece.radius > b2_linearSlop) || !std::isfinite(piece.radius)) return nullptr;
  auto circle = std::make_unique<b2CircleShape>();
  circle->m_p = b2Mul(rel, b2Vec2(piece.center.x, piece.center.y));
  circle->m_radius = piece.radius;
  return circle;
}

b2Vec2 ContactPoint(const b2Shape* a, const b2Transform& xa, const b2Shape* b, const b2Transform& xb) {
  b2Manifold m;
  m.pointCount = 0;
  const b2Shape* sa = a;
  const b2Shape* sb = b;
  b2Transform ta = xa, tb = xb;
  using T = b2Shape::Type;
  // Box2D's mixed collision routine takes the polygon first, so the shapes are swapped together
  // with their transforms.
  if (a->GetType() == T::e_circle && b->GetType() == T::e_polygon) {
    std::swap(sa, sb);
    std::swap(ta, tb);
  }
  if (sa->GetType() == T::e_circle && sb->GetType() == T::e_circle)
    b2CollideCircles(&m, static_cast<const b2CircleShape*>(sa), ta, static_cast<const b2CircleShape*>(sb), tb);
  else if (sa->GetType() == T::e_polygon && sb->GetType() == T::e_circle)
    b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(sa), ta, static_cast<const b2CircleShape*>(sb),
                              tb);
  else if (sa->GetType() == T::e_polygon && sb->GetType() == T::e_polygon)
    b2CollidePolygons(&m, static_cast<const b2PolygonShape*>(sa), ta, static_cast<const b2PolygonShape*>(sb), tb);
  // Touching shapes give one or two manifold points; their average is returned, so (0, 0) and (2,
  // 0) become (1, 0).
  if (m.pointCount > 0) {
    b2WorldManifold wm;
    wm.Initialize(&m, ta, sa->m_radius, tb, sb->m_radius);
    b2Vec2 sum(0, 0);
    for (int i = 0; i < m.pointCount; ++i) sum += wm.points[i];
    return (1.f / static_cast<float>(m.pointCount)) * sum;
  }
  // Without a manifold the answer is the midpoint between the closest surface points. That
  // midpoint does not depend on which shape comes first, so the unswapped arguments serve here.
  b2DistanceInput in;
  in.proxyA.Set(a, 0);
  in.proxyB.Set(b, 0);
  in.transformA = xa;
  in.transformB = xb;
  in.useRadii = true;
  b2SimplexCache cache;
  // A zero count tells the distance routine that there is no earlier simplex to start from.
  cache.count = 0;
  b2DistanceOutput out;
  b2Distance(&out, &cache, &in);
  return 0.5f * (out.pointA + out.pointB);
}

bool CheckPositive(float v, const char* what, const std::string& owner) {
  if (v > 0 && std::isfinite(v)) return true;
  Log::Error(std::string(what) + " of '" + owner + "' must be above 0, not " + std::to_string(v) + "; kept as it was");
  return false;
}

}  // namespace eng::physics_detail
