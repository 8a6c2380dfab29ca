// Small value types: vectors, quaternions, colours and the scalar helpers the game needs.
//
// Conventions: y is up, z is forward, x is right (left-handed, as the original engine).
// Angles at the API are degrees unless a name says radians.
#pragma once
#include <algorithm>
#include <cmath>

namespace eng {

constexpr float kDeg2Rad = 0.017453292f;
constexpr float kRad2Deg = 57.29578f;

namespace mathf {
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Round to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
inline int RoundToEven(double v) { return static_cast<int>(std::nearbyint(v)); }
// A finite float's shortest decimal that reads back as it, carried in a double (which prints it
// unchanged): 0.1f as 0.1, not 0.10000000149011612.
double ShortestDouble(float f);
// Round half away from zero (0.5 -> 1, -0.5 -> -1).
inline long long RoundAway(double v) { return static_cast<long long>(std::round(v)); }
}  // namespace mathf

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator-() const { return {-x, -y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  Vec2 Normalized() const {
    float l = Length();
    return l > 1e-5f ? *this / l : Vec2{};
  }
  static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 Normalized() const {
    float l = Length();
    return l > 1e-5f ? *this / l : Vec3{};
  }
  static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
  static Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat Identity() { return {}; }
  Quat operator*(Quat b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
            w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  Vec3 operator*(Vec3 v) const;  // rotate a vector
  bool operator==(const Quat&) const = default;
  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;
  Vec3 EulerAngles() const;  // degrees, each in [0, 360)
  static Quat AngleAxis(float degrees, Vec3 axis);
  // Rotation about z, then x, then y (the original engine's Euler order), degrees.
  static Quat Euler(float xDeg, float yDeg, float zDeg);
  static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
  // Rotation whose forward (z) axis points along forward, with up as the hint.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Angle(Quat a, Quat b);  // degrees between two rotations
  // Spherical interpolation along the shortest way, t unclamped.
  static Quat SlerpUnclamped(Quat a, Quat b, float t);
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace eng
