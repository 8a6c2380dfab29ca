/*
 * Joins colliders and bodies to the board-plane world while they are enabled, and turns each
 * collider's settings into flat pieces for it. A setter stores its value and marks the shape
 * dirty; the world's next sync of that collider calls BuildShapes with the object's scale. Pieces
 * keep x and z as the plane's x and y, without rotation or position, which the world applies when
 * testing.
 */
#include "board_world.h"

#include "engine/render.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Board-plane components
// ---------------------------------------------------------------------------------------------

Collider::Collider() : state_(std::make_unique<ColliderState>()) {}

// The world's list and tree hold raw pointers to this collider, so it must leave them before its
// state goes.
Collider::~Collider() {
  if (state_->world) state_->world->Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return PhysicsWorld::Impl::Body(*this); }

size_t Collider::shapeCount() const {
  if (!state_->world) return 0;
  state_->world->impl_->Sync(const_cast<Collider&>(*this));  // the pieces for its scale now
  return state_->shapes.size();
}
bool Collider::inWorld() const { return state_->world != nullptr; }

void Collider::OnEnable() { engine().Service<PhysicsWorld>().Add(*this); }
// Remove clears the world pointer, so a later OnDestroy or destructor finds null and does nothing.
void Collider::OnDisable() {
  if (state_->world) state_->world->Remove(*this);
}
void Collider::OnDestroy() {
  if (state_->world) state_->world->Remove(*this);
}
// A shape edit need not change a transform, so the world must be marked stale too, or a query
// between steps would skip its sync.
void Collider::MarkShapeDirty() {
  state_->dirty = true;
  if (state_->world) state_->world->MarkStale();
}

void MeshCollider::SetMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  MarkShapeDirty();
}

void MeshCollider::BuildShapes(Vec3 scale, std::vector<PlaneShape>& out) const {
  if (!mesh_) return;
  const auto& v = mesh_->vertices;
  const auto& tri = mesh_->triangles;
  if (tri.size() % 3 != 0)
    Log::Error("Mesh of collider '" + name() + "' has " + std::to_string(tri.size()) +
               " triangle indices, not a multiple of 3");
  bool badIndex = false;
  // One or two leftover indices are ignored: 7 indices give two triangles.
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    PlaneShape piece;
    for (int k = 0; k < 3; ++k) {
      const int idx = tri[i + k];
      if (idx < 0 || static_cast<size_t>(idx) >= v.size()) {
        badIndex = true;
        // Emptying the piece makes the size test below reject the whole triangle, while later
        // triangles are still read.
        piece.polygon.clear();
        break;
      }
      piece.polygon.push_back({v[idx].x * scale.x, v[idx].z * scale.z});
    }
    if (piece.polygon.size() == 3) out.push_back(std::move(piece));
  }
  if (badIndex)
    Log::Error("Mesh of collider '" + name() +
               "' has triangle indices outside its vertices; those triangles are skipped");
}

void SphereCollider::SetRadius(float r) {
  if (!CheckPositive(r, "Sphere collider radius", name())) return;
  radius_ = r;
  MarkShapeDirty();
}
void SphereCollider::SetCenter(Vec3 c) {
  center_ = c;
  MarkShapeDirty();
}
void SphereCollider::BuildShapes(Vec3 scale, std::vector<PlaneShape>& out) const {
  // The largest scale wins, height included: radius 0.5 at scale (1, 3, -2) becomes 1.5.
  const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  PlaneShape piece;
  piece.center = {center_.x * scale.x, center_.z * scale.z};
  piece.radius = radius_ * s;
  out.push_back(piece);
}

void BoxCollider::SetSize(Vec3 s) {
  if (!CheckPositive(s.x, "Box collider width", name()) || !CheckPositive(s.z, "Box collider depth", name())) return;
  size_ = s;
  MarkShapeDirty();
}
void BoxCollider::SetCenter(Vec3 c) {
  center_ = c;
  MarkShapeDirty();
}
void BoxCollider::BuildShapes(Vec3 scale, std::vector<PlaneShape>& out) const {
  // With width 2, centre x 1 and scale x 3, hx is 3 and c.x is 3, so the box spans x from 0 to 6.
  const float hx = 0.5f * size_.x * scale.x, hz = 0.5f * size_.z * scale.z;
  const Vec2 c{center_.x * scale.x, center_.z * scale.z};
  PlaneShape piece;
  piece.polygon = {{c.x - hx, c.y - hz}, {c.x + hx, c.y - hz}, {c.x + hx, c.y + hz}, {c.x - hx, c.y + hz}};
  out.push_back(std::move(piece));
}

void Rigidbody::OnEnable() { engine().Service<PhysicsWorld>().Add(*this); }
void Rigidbody::OnDisable() {
  if (world_) world_->Remove(*this);
}
void Rigidbody::OnDestroy() {
  if (world_) world_->Remove(*this);
}

}  // namespace eng
