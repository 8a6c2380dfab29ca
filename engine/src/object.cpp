/*
 * Implements the scene tree: transforms that store local values and derive world ones through
 * their parents, objects that own components, and the callbacks sent when activity changes. Pose
 * setters stamp a shared change counter, which lets other code tell whether cached poses are
 * stale. Structural changes first settle the active flags of the whole subtree and then notify the
 * engine, so callbacks never run over half-updated flags.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/check.h"
#include "engine/component.h"
#include "engine/engine.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Transform
// ---------------------------------------------------------------------------------------------

Transform* Transform::parent() const {
  Object* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

// Scale, then rotation, then offset, repeated up to the root; InverseTransformPoint undoes these
// in the opposite order.
Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 inParent = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
  const Transform* p = parent();
  return p ? p->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const Transform* p = parent();
  Vec3 inParent = p ? p->InverseTransformPoint(world) : world;
  Vec3 v = localRotation_.Inverse() * (inParent - localPosition_);
  // A zero scale can't be inverted, so a tiny divisor stands in and the result is huge but not a
  // division by zero.
  auto safe = [](float s) { return std::fabs(s) < 1e-8f ? 1e-8f : s; };
  return {v.x / safe(localScale_.x), v.y / safe(localScale_.y), v.z / safe(localScale_.z)};
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? (p->rotation() * localRotation_).Normalized() : localRotation_;
}

// Scales multiply per axis and ignore rotation, so the skew from a rotated child under an unevenly
// scaled parent isn't represented.
Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? Vec3::Scale(p->lossyScale(), localScale_) : localScale_;
}

void Transform::WorldPose(Vec3& position, Quat& rotation, Vec3& scale) const {
  // The operations of position(), rotation() and lossyScale(), in their order, so the values
  // are the same to the bit.
  constexpr int kInline = 16;
  // Index 0 is this transform and the last index is the root. Up to 16 levels need no heap
  // allocation.
  const Transform* chainBuf[kInline];
  std::vector<const Transform*> chainBig;
  const Transform** chain = chainBuf;
  int n = 0;
  for (const Transform* t = this; t; t = t->parent()) {
    // At the 17th level the 16 collected entries are copied and the rest of the chain is appended,
    // starting with t.
    if (n == kInline) {
      chainBig.assign(chainBuf, chainBuf + kInline);
      for (const Transform* u = t; u; u = u->parent()) chainBig.push_back(u);
      chain = chainBig.data();
      n = static_cast<int>(chainBig.size());
      break;
    }
    chainBuf[n++] = t;
  }
  Vec3 p = localPosition_;
  for (int i = 1; i < n; ++i)
    p = chain[i]->localPosition_ + chain[i]->localRotation_ * Vec3::Scale(chain[i]->localScale_, p);
  Quat r = chain[n - 1]->localRotation_;
  Vec3 s = chain[n - 1]->localScale_;
  // Rotation and scale run from the root down, while position runs upwards. Regrouping the
  // products would change the rounding.
  for (int i = n - 2; i >= 0; --i) {
    r = (r * chain[i]->localRotation_).Normalized();
    s = Vec3::Scale(s, chain[i]->localScale_);
  }
  position = p;
  rotation = r;
  scale = s;
}

void Transform::SetPosition(Vec3 world) {
  const Transform* p = parent();
  localPosition_ = p ? p->InverseTransformPoint(world) : world;
  // The stamp is what makes a comparison with an earlier counter value show that the position
  // changed since.
  positionChangedAt_ = ++changes_;
}

void Transform::SetRotation(Quat world) {
  const Transform* p = parent();
  localRotation_ = (p ? p->rotation().Inverse() * world : world).Normalized();
  rotationChangedAt_ = ++changes_;
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(Vec3 axis, float degrees, bool worldSpace) {
  Quat r = Quat::AngleAxis(degrees, axis);
  // Multiplying on the left turns about world axes; on the right, about the object's own axes.
  if (worldSpace) SetRotation(r * rotation());
  else SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation is left alone.
  if (d.Length() < 1e-6f) return;
  SetRotation(Quat::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_.SetParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

// ---------------------------------------------------------------------------------------------
// Object
// ---------------------------------------------------------------------------------------------

Object::Object(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

// Only the root's flag counts; one set on a child has no effect while it has a parent.
bool Object::persistent() const {
  const Object* o = this;
  while (o->parent_) o = o->parent_;
  return o->dontDestroyOnLoad_;
}

Object* Object::Find(const std::string& n) const {
  for (auto* c : children_)
    if (c->IsAlive() && c->name_ == n) return c;
  return nullptr;
}

// Depth first: a match deep under the first child is found before the second child itself. The
// subtree of a dead child is skipped entirely.
Object* Object::FindDeep(const std::string& n) const {
  for (auto* c : children_) {
    if (!c->IsAlive()) continue;
    if (c->name_ == n) return c;
    if (auto* f = c->FindDeep(n)) return f;
  }
  return nullptr;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Read before the refresh, since callbacks depend on the effective state changing. Under an
  // inactive parent only the object's own flag changes and nobody is notified.
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  NoteStructureChange();
  RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
  if (!IsAlive()) return;
  if (!was && activeInHierarchy_) engine_.Activate(*this);
  else if (was && !activeInHierarchy_) engine_.Deactivate(*this);
}

void Object::RefreshActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = activeSelf_ && parentActive;
  for (auto* c : children_) c->RefreshActiveInHierarchy(activeInHierarchy_);
}

// A null parent makes the object a root. The loop walks up from the new parent, because a cycle
// would make every walk to the root endless.
void Object::SetParent(Object* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Object* p = parent; p; p = p->parent_)
    if (p == this)
      return Misuse("\"" + name_ + "\" cannot be parented under itself or its own descendant \"" + parent->name_ +
                    "\"");
  // The world pose must be read while the old parent is still linked.
  Vec3 wp = transform_.position();
  Quat wr = transform_.rotation();
  Vec3 ws = transform_.lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  else std::erase(engine_.roots_, this);
  parent_ = parent;
  Transform::NoteChange();
  Transform::lastReparent_ = Transform::changes_;
  NoteStructureChange();
  if (parent_) parent_->children_.push_back(this);
  else engine_.roots_.push_back(this);
  if (worldPositionStays) {
    transform_.SetPosition(wp);
    transform_.SetRotation(wr);
    Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3::One();
    auto safe = [](float s) { return std::fabs(s) < 1e-8f ? 1e-8f : s; };
    // World scale 2 under a parent of scale 4 becomes local scale 0.5.
    transform_.SetLocalScale({ws.x / safe(ps.x), ws.y / safe(ps.y), ws.z / safe(ps.z)});
  }
  bool was = activeInHierarchy_;
  RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
  if (!IsAlive()) return;
  if (!was && activeInHierarchy_) engine_.Activate(*this);
  else if (was && !activeInHierarchy_) engine_.Deactivate(*this);
}

// Takes ownership. The back pointer and registration are in place before Awake, so that callback
// can already use its object.
void Object::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  NoteStructureChange();
  components_.push_back(std::move(c));
  ComponentsChanged();
  engine_.Register(raw);
  if (!IsAlive()) {
    raw->MarkDead();
    return;
  }
  // While objects are being constructed, or under an inactive one, Awake is not called here.
  if (engine_.constructDepth_ == 0 && activeInHierarchy_) {
    raw->awoken_ = true;
    raw->Awake();
    // Awake may have killed, disabled or deactivated the component, or toggled it so that OnEnable
    // has already run; each case is checked again.
    if (raw->IsAlive() && raw->enabled_ && activeInHierarchy_ && !raw->enabledState_) {
      raw->enabledState_ = true;
      engine_.QueueStart(raw);
      raw->OnEnable();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Component
// ---------------------------------------------------------------------------------------------

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  Object::NoteStructureChange();
  // Before Awake, or while the object is inactive, only the wish is recorded in enabled_.
  // enabledState_ tells whether OnEnable was delivered, and is set before the callback so that a
  // nested call can't deliver it twice.
  if (!IsAlive() || !awoken_ || !object_->activeInHierarchy()) return;
  if (e && !enabledState_) {
    enabledState_ = true;
    engine().QueueStart(this);
    OnEnable();
  } else if (!e && enabledState_) {
    enabledState_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) { return engine().StartRoutine(*this, std::move(routine)); }

}  // namespace eng
