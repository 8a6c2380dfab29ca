/*
 * Maps world points to pixels with y up: ToView moves them into the camera's space, where z is
 * depth, and ViewToScreen divides by that depth. Depths below kNear need care: Project refuses
 * them, ViewToScreen clamps them, and ClipToNear cuts a polygon first.
 */
#include "desktop/projection.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/object.h"

namespace ringmerge::desktop {

using eng::Vec2;
using eng::Vec3;

Projection::Projection(Vec3 eye, eng::Quat rotation, float fovDegrees, int width, int height)
    : eye_(eye), inverse_(rotation.Normalized().Inverse()) {
  const float w = static_cast<float>(std::max(width, 1));
  const float h = static_cast<float>(std::max(height, 1));
  const float fov = std::clamp(fovDegrees, 1.f, 170.f) * eng::kDeg2Rad;
  // At 90 degrees with w the smaller at 800, focal_ is 400: one unit aside at depth 2 lands 200
  // pixels from the centre.
  focal_ = (std::min(w, h * kColumnAspect) / 2) / std::tan(fov / 2);
  centre_ = {w / 2, h / 2};
}

Projection Projection::Of(const eng::Camera& camera, int width, int height) {
  const eng::Transform& t = camera.transform();
  return Projection(t.position(), t.rotation(), camera.fieldOfView, width, height);
}

Vec3 Projection::ToView(Vec3 world) const { return inverse_ * (world - eye_); }

Vec2 Projection::ViewToScreen(Vec3 v) const {
  const float z = std::max(v.z, kNear);
  return {centre_.x + focal_ * v.x / z, centre_.y + focal_ * v.y / z};
}

bool Projection::Project(Vec3 world, Vec2& screen) const {
  Vec3 v = ToView(world);
  if (v.z < kNear) return false;
  screen = ViewToScreen(v);
  return true;
}

std::vector<Vec3> ClipToNear(const std::vector<Vec3>& polygon, float nearDepth) {
  std::vector<Vec3> out;
  const size_t n = polygon.size();
  out.reserve(n + 2);
  for (size_t i = 0; i < n; ++i) {
    const Vec3& a = polygon[i];
    const Vec3& b = polygon[(i + 1) % n];
    const bool aIn = a.z >= nearDepth, bIn = b.z >= nearDepth;
    if (aIn) out.push_back(a);
    // Near 1 between depths 0 and 4 cuts at a quarter. The ends lie on different sides, so the
    // divisor is not zero.
    if (aIn != bIn) out.push_back(Vec3::Lerp(a, b, (nearDepth - a.z) / (b.z - a.z)));
  }
  return out;
}

Affine Affine::Of(const eng::Transform& t) {
  Affine m;
  m.origin = t.TransformPoint({0, 0, 0});
  m.ax = t.TransformPoint({1, 0, 0}) - m.origin;
  m.ay = t.TransformPoint({0, 1, 0}) - m.origin;
  m.az = t.TransformPoint({0, 0, 1}) - m.origin;
  return m;
}

}  // namespace ringmerge::desktop
