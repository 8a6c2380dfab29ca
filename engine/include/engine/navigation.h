// Navigation: a walkable surface made of flat rectangles, and agents that head for a point.
//
// The mesh is process-wide and tiny on purpose: each walkable area is an axis-aligned rectangle
// in the ground (x, z) plane at a height, tagged with an area index (0..31) that area masks
// select. Agents walk in a straight line; there is no path finding around obstacles.
#pragma once
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {

// One walkable rectangle.
struct NavMeshArea {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;  // corners in the ground plane (world units)
  float height = 0;                              // world y of the surface
  int area = 0;                                  // area index 0..31
};

// The answer of a sampling query.
struct NavMeshHit {
  Vec3 position;       // nearest walkable point
  float distance = 0;  // from the query point
  int mask = 0;        // area mask (1 << area) of the rectangle hit
  bool hit = false;
};

class NavMesh {
 public:
  static constexpr int AllAreas = -1;  // area mask that takes every area

  // Adds a walkable rectangle (corners may be given in any order); returns its index.
  static int AddArea(NavMeshArea area);
  static void Clear();  // no walkable surface at all

  // The nearest walkable point to `point` on the areas of `areaMask`, within maxDistance.
  // False (and out.hit false, out.position = point) when there is none.
  static bool SamplePosition(Vec3 point, float maxDistance, int areaMask, NavMeshHit& out);
};

// Walks its object towards a destination in a straight line at `speed`, on scaled time.
class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;          // world units per second
  float stoppingDistance = 0;  // stops this close to the destination

  Vec3 destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }
  // Sets the point to walk to (x, y, z as given); returns true.
  bool SetDestination(Vec3 target);
  float remainingDistance() const;  // 0 without a destination

  void Update() override;  // one step towards the destination; arriving clears it

 private:
  Vec3 destination_;
  bool hasDestination_ = false;
};

}  // namespace eng
