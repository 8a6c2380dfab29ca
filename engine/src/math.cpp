/*
 * Rotates vectors by quaternions, builds rotations from angles, axes and directions, reads them
 * back as angles, and blends between them. Angles go in and come out in degrees; radians stay
 * inside the functions. Results that rounding could pull off unit length are normalized before
 * they are returned, because the vector product relies on it. Separately, a float can be turned
 * into the double that its shortest decimal text denotes.
 */
#include "engine/math.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace eng {

// Needs a unit quaternion. A 90 degree turn about (0, 1, 0) applied to (0, 0, 1) gives t = (1.414,
// 0, 0) and the result (1, 0, 0).
Vec3 Quat::operator*(Vec3 v) const {
  Vec3 q{x, y, z};
  Vec3 t = Vec3::Cross(q, v) * 2.f;
  return v + t * w + Vec3::Cross(q, t);
}

Quat Quat::Normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  // A quaternion this short has no usable direction, and dividing by its length would give
  // infinities or NaN.
  if (l < 1e-8f) return Identity();
  return {x / l, y / l, z / l, w / l};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 a = axis.Normalized();
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  return (AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right())) * AngleAxis(zDeg, Vec3::Forward());
}

namespace {
float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  if (a < 0) a += 360.f;
  // A tiny negative angle plus 360 can round to exactly 360, so this keeps the result below 360.
  if (a >= 360.f) a -= 360.f;
  return a;
}
// The arguments are the matrix columns and must be perpendicular unit vectors. Each branch divides
// by the largest quaternion component, which keeps s away from zero: for a half turn about y the
// diagonal is -1, 1, -1, the third branch gets s = 4 and y = 1.
Quat FromBasis(Vec3 xa, Vec3 ya, Vec3 za) {
  float m00 = xa.x, m10 = xa.y, m20 = xa.z;
  float m01 = ya.x, m11 = ya.y, m21 = ya.z;
  float m02 = za.x, m12 = za.y, m22 = za.z;
  float tr = m00 + m11 + m22;
  Quat q;
  if (tr > 0) {
    float s = std::sqrt(tr + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}
}  // namespace

Vec3 Quat::EulerAngles() const {
  float m02 = 2 * (x * z + w * y), m22 = 1 - 2 * (x * x + y * y);
  float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
  float m12 = 2 * (y * z - w * x);
  float m00 = 1 - 2 * (y * y + z * z), m20 = 2 * (x * z - w * y);
  float sx = mathf::Clamp(-m12, -1.f, 1.f);
  float ex = std::asin(sx);
  float ey, ez;
  // Near 90 degrees of x, the y and z turns share an axis and both atan2 pairs shrink to zero, so
  // the whole turn is reported as y.
  if (std::fabs(sx) < 0.9999f) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 z = forward.Normalized();
  if (z.Length() < 1e-5f) return Identity();
  Vec3 xa = Vec3::Cross(up, z);
  // An up vector parallel to z gives no right axis; the substitute is chosen so that it is not
  // parallel to z as well.
  if (xa.Length() < 1e-5f) xa = Vec3::Cross(std::fabs(z.y) < 0.9f ? Vec3::Up() : Vec3::Right(), z);
  xa = xa.Normalized();
  Vec3 ya = Vec3::Cross(z, xa);
  return FromBasis(xa, ya, z);
}

float Quat::Angle(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value. Rounding can push the dot product
  // past 1, where acos returns NaN.
  float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  return 2.f * std::acos(std::min(d, 1.f)) * kRad2Deg;
}

Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) {
  float d = Dot(a, b);
  // Negating b keeps its rotation but takes the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(th) approaches zero, so a straight blend replaces the division.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

// 0.1f becomes 0.1, not the 0.10000000149 that a plain cast gives.
double mathf::ShortestDouble(float f) {
  char buf[64];
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // An older libc++ (the browser build's) has no floating-point to_chars: the fewest significant
  // digits that read back as f.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
#else
  auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
  *r.ptr = '\0';
#endif
  return std::strtod(buf, nullptr);
}

}  // namespace eng
