// How the scene's camera maps world points onto the window.
//
// Screen points are pixels with the origin at the bottom-left corner and y up, the engine's
// screen space. Camera space has x right, y up and z forward (the depth), as the camera's
// rotation says.
#pragma once
#include <vector>

#include "engine/math.h"

namespace eng {
class Camera;
class Transform;
}  // namespace eng

namespace ringmerge::desktop {

// A perspective view of the scene on a screen of a given size.
class Projection {
 public:
  static constexpr float kNear = 0.05f;  // nearest depth drawn, world units
  // Width over height of the portrait column the interface is laid out in (its canvas's
  // reference resolution, 1080 x 1920).
  static constexpr float kColumnAspect = 1080.f / 1920.f;

  Projection() = default;
  // The view from eye with rotation on a width x height pixel screen. The field of view (degrees)
  // spans the width of the portrait column that fits the screen: the whole width of a phone's
  // screen, and in a wider window the centred column, so the board keeps its place beside the
  // interface.
  Projection(eng::Vec3 eye, eng::Quat rotation, float fovDegrees, int width, int height);
  // The view of a camera component (its object's world position and rotation).
  static Projection Of(const eng::Camera& camera, int width, int height);

  eng::Vec3 ToView(eng::Vec3 world) const;       // world point in camera space
  eng::Vec2 ViewToScreen(eng::Vec3 view) const;  // camera-space point (depth above kNear) on screen
  // World point on screen; false when it lies behind the near plane.
  bool Project(eng::Vec3 world, eng::Vec2& screen) const;
  float PixelsPerUnit(float depth) const { return focal_ / depth; }  // at that depth

 private:
  eng::Vec3 eye_{};
  eng::Quat inverse_{};
  float focal_ = 1;
  eng::Vec2 centre_{};
};

// The part of a convex camera-space polygon in front of the near plane (empty when none).
std::vector<eng::Vec3> ClipToNear(const std::vector<eng::Vec3>& polygon, float nearDepth = Projection::kNear);

// A transform's local-to-world mapping as an affine matrix, computed once per object and frame.
struct Affine {
  eng::Vec3 origin, ax, ay, az;  // images of the origin and of the unit axes' directions
  static Affine Of(const eng::Transform& t);
  eng::Vec3 operator()(eng::Vec3 p) const { return origin + ax * p.x + ay * p.y + az * p.z; }
};

}  // namespace ringmerge::desktop
