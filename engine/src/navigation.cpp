/*
 * Keeps one process-wide list of flat, axis-aligned rectangles and finds the nearest point on
 * them. Agents don't consult that list: each update moves them in a straight line towards their
 * destination until they are within the stopping distance.
 */
#include "engine/navigation.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace eng {
namespace {
std::vector<NavMeshArea>& AreasRef() {
  static std::vector<NavMeshArea> a;
  return a;
}
}  // namespace

// The bounds are ordered because std::clamp needs low <= high, and area is held to 0..31 because
// it becomes a bit shift. The returned index stops being valid after Clear.
int NavMesh::AddArea(NavMeshArea a) {
  if (a.minX > a.maxX) std::swap(a.minX, a.maxX);
  if (a.minZ > a.maxZ) std::swap(a.minZ, a.maxZ);
  a.area = std::clamp(a.area, 0, 31);
  AreasRef().push_back(a);
  return static_cast<int>(AreasRef().size()) - 1;
}

void NavMesh::Clear() { AreasRef().clear(); }

// Mask 5 admits areas 0 and 2. Distance includes height, and on a tie the earlier area wins. On
// failure, out keeps the queried point.
bool NavMesh::SamplePosition(Vec3 point, float maxDistance, int areaMask, NavMeshHit& out) {
  out = NavMeshHit{};
  out.position = point;
  bool found = false;
  const unsigned mask = static_cast<unsigned>(areaMask);
  for (const auto& a : AreasRef()) {
    const unsigned bit = 1u << static_cast<unsigned>(a.area);
    if (!(mask & bit)) continue;
    const Vec3 nearest{std::clamp(point.x, a.minX, a.maxX), a.height, std::clamp(point.z, a.minZ, a.maxZ)};
    const float d = Vec3::Distance(point, nearest);
    if (d > maxDistance || (found && d >= out.distance)) continue;
    found = true;
    out.position = nearest;
    out.distance = d;
    out.mask = static_cast<int>(bit);
  }
  out.hit = found;
  return found;
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  destination_ = target;
  hasDestination_ = true;
  return true;
}

float NavMeshAgent::remainingDistance() const {
  return hasDestination_ ? Vec3::Distance(transform().position(), destination_) : 0.f;
}

void NavMeshAgent::Update() {
  if (!hasDestination_) return;
  const Vec3 here = transform().position();
  const Vec3 to = destination_ - here;
  const float left = to.Length() - stoppingDistance;
  if (left <= 0) {
    hasDestination_ = false;
    return;
  }
  const float step = std::max(0.f, speed) * engine().time().deltaTime;
  // With 10 units to go and a stopping distance of 2, left is 8; a longer step is cut to 8, so the
  // agent never overshoots.
  if (step >= left) {
    transform().SetPosition(here + to.Normalized() * left);
    hasDestination_ = false;
    return;
  }
  transform().SetPosition(here + to.Normalized() * step);
}

}  // namespace eng
