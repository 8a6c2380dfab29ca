/*
 * Generates the flat meshes of the board: slice shapes that morph from a wedge into a ring
 * segment, plus a plain disc and quad. SliceShape places each segment point with BoardPointInSlice
 * and stores the way there as a blend shape. Its meshes are cached and shared, while each disc or
 * quad is new.
 */
#include "game/Scene/BoardMeshes.h"

#include <cmath>

#include "game/Game/BoardGeometry.h"

namespace ringmerge::meshes {

using namespace board;
using eng::Vec3;

// The origin is the slot and the board centre lies at z = R: radius R at angle 0 gives (0, 0, 0),
// radius 0 gives (0, 0, R).
Vec3 BoardPointInSlice(int ring, float radius, float angleDeg) {
  const float R = SlotRadius(ring);
  const float a = angleDeg * eng::kDeg2Rad;
  return {radius * std::sin(a), 0, R - radius * std::cos(a)};
}

std::shared_ptr<eng::Mesh> SliceShape(int ring) {
  static std::shared_ptr<eng::Mesh> cache[kRings];
  // A ring outside the range gets ring 0's mesh, which also keeps the cache index valid.
  if (ring < 0 || ring >= kRings) ring = 0;
  if (cache[ring]) return cache[ring];
  auto m = std::make_shared<eng::Mesh>();
  const int M = kSegmentSteps;
  std::vector<Vec3> segment;
  // Inner arc, then outer arc, each from the left edge to the right one.
  for (int side = 0; side < 2; ++side) {
    const float r = static_cast<float>(ring) + (side == 0 ? kSegmentInner : kSegmentOuter);
    for (int j = 0; j <= M; ++j) {
      float ang = -kSegmentHalfAngle + 2 * kSegmentHalfAngle * static_cast<float>(j) / static_cast<float>(M);
      segment.push_back(BoardPointInSlice(ring, r, ang));
    }
  }
  // The wedge: the inner arc gathered at the tip, the outer arc spread along the base.
  for (int j = 0; j <= M; ++j) m->vertices.push_back({0, 0, kWedgeTip});
  for (int j = 0; j <= M; ++j) {
    float x = -kWedgeHalfWidth + 2 * kWedgeHalfWidth * static_cast<float>(j) / static_cast<float>(M);
    m->vertices.push_back({x, 0, -kWedgeBack});
  }
  for (int j = 0; j < M; ++j) {
    // Vertices 0 to M are the inner arc, M + 1 to 2M + 1 the outer one.
    int in0 = j, in1 = j + 1, out0 = M + 1 + j, out1 = M + 2 + j;
    m->triangles.insert(m->triangles.end(), {in0, out0, out1, in0, out1, in1});
  }
  std::vector<Vec3> deltas;
  // Subtracting by index works only because wedge and segment list their points in the same order.
  for (size_t i = 0; i < segment.size(); ++i) deltas.push_back(segment[i] - m->vertices[i]);
  m->AddBlendShape("Ring " + std::to_string(ring), deltas);
  cache[ring] = m;
  return m;
}

std::shared_ptr<eng::Mesh> Disc(float radius, int steps) {
  auto m = std::make_shared<eng::Mesh>();
  m->vertices.push_back({0, 0, 0});
  for (int i = 0; i < steps; ++i) {
    float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(steps);
    m->vertices.push_back({radius * std::sin(a), 0, radius * std::cos(a)});
  }
  // The modulo closes the fan: with 32 steps the last triangle is 0, 32, 1.
  for (int i = 0; i < steps; ++i) m->triangles.insert(m->triangles.end(), {0, 1 + i, 1 + (i + 1) % steps});
  return m;
}

std::shared_ptr<eng::Mesh> Quad(float w, float d) {
  auto m = std::make_shared<eng::Mesh>();
  m->vertices = {{-w / 2, 0, -d / 2}, {w / 2, 0, -d / 2}, {w / 2, 0, d / 2}, {-w / 2, 0, d / 2}};
  m->triangles = {0, 1, 2, 0, 2, 3};
  return m;
}

}  // namespace ringmerge::meshes
