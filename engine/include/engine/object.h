// Scene graph: objects, their transforms and their components.
//
// An Object is a named node with an active flag, a parent, ordered children, a Transform and
// an ordered list of components. Objects and components are owned by the Engine; user code holds
// plain pointers (valid until the end of the frame in which the target is destroyed) or Ref<T>
// (null from the moment the target is destroyed).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/lifetime.h"
#include "engine/math.h"

namespace eng {

class Object;
class Component;
class Engine;

namespace detail {
// A small number per type, made at the first use of TypeId<T>(): the key of the engine's
// per-type caches.
inline std::size_t NextTypeId() {
  static std::atomic<std::size_t> next{0};
  return next++;
}
template <class T>
std::size_t TypeId() {
  static const std::size_t id = NextTypeId();
  return id;
}
}  // namespace detail

// Position, rotation and scale of an object relative to its parent.
class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}

  Object& gameObject() const { return owner_; }
  std::weak_ptr<LifeToken> Token() const;  // its object's: a Ref<Transform> dies with the object
  Transform* parent() const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    positionChangedAt_ = ++changes_;
  }
  void SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    rotationChangedAt_ = ++changes_;
  }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    scaleChangedAt_ = ++changes_;
  }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

  Vec3 position() const;  // world
  Quat rotation() const;  // world
  Vec3 lossyScale() const;
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }

  Vec3 TransformPoint(Vec3 local) const;         // local -> world
  Vec3 InverseTransformPoint(Vec3 world) const;  // world -> local

  void Translate(Vec3 delta, bool worldSpace = false);
  void Rotate(Vec3 axis, float degrees, bool worldSpace = false);
  void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());
  void SetParent(Transform* parent, bool worldPositionStays = true);

  // Grows with every change of any transform or of the hierarchy, in every engine: a cache of
  // world poses that read the same value is still good.
  static std::uint64_t Changes() { return changes_; }
  static void NoteChange() { ++changes_; }
  // The value of Changes() at the last write of this transform's local position, rotation or
  // scale; and the value at the last reparenting of any object.
  std::uint64_t positionChangedAt() const { return positionChangedAt_; }
  std::uint64_t rotationChangedAt() const { return rotationChangedAt_; }
  std::uint64_t scaleChangedAt() const { return scaleChangedAt_; }
  static std::uint64_t LastReparent() { return lastReparent_; }

  // World position, rotation and scale from one walk up the parents; the same values as
  // position(), rotation() and lossyScale().
  void WorldPose(Vec3& position, Quat& rotation, Vec3& scale) const;

 private:
  friend class Object;
  static inline std::uint64_t changes_ = 0;
  static inline std::uint64_t lastReparent_ = 0;
  Object& owner_;
  std::uint64_t positionChangedAt_ = 0, rotationChangedAt_ = 0, scaleChangedAt_ = 0;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_ = Vec3::One();
};

class Object : public Lifetime {
 public:
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return engine_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool persistent() const;  // kept across scene loads (itself or an ancestor marked)

  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  Object* Find(const std::string& childName) const;  // direct child by name
  Object* FindDeep(const std::string& name) const;   // any descendant by name, depth first
  // Under itself or its own descendant: refused with an error line, the hierarchy unchanged.
  void SetParent(Object* parent, bool worldPositionStays = true);

  // Add a component; its creation callback runs now when the object is active (or is deferred
  // to the object's first activation, or to the end of a template build).
  template <class T, class... A>
  T* AddComponent(A&&... args);
  template <class T>
  T* GetComponent() const;  // first live one of type T on this object
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  // This object and its descendants: depth first, parents before children, siblings in order.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Calls f(T*) for every live component of type T on this object, in order, until f returns
  // true; returns whether it did. Adding a component from f is allowed (it is not visited).
  template <class T, class F>
  bool ForEachComponent(F&& f) const;

  // Grows whenever, in any engine, a parent changes, a component is added, destroyed, enabled or
  // disabled, or an object is switched on or off or destroyed: a cache of what sits on an object and its ancestors
  // that reads the same value is still good.
  static std::uint64_t StructureChanges() { return structureChanges_; }
  static void NoteStructureChange() { ++structureChanges_; }

 private:
  static inline std::uint64_t structureChanges_ = 1;
  friend class Engine;
  friend class Transform;
  Object(Engine& engine, std::string name);

  void Attach(std::unique_ptr<Component> c);
  void RefreshActiveInHierarchy(bool parentActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
  // Which entries of components_ are a T (bit i for components_[i]), per type asked for: found
  // with dynamic_cast once per type, forgotten whenever a component is added to the list or
  // taken out of it. Life is not part of it: the callers test it at every call.
  static constexpr std::size_t kMatchedComponents = 64;
  template <class T>
  std::uint64_t TypeMask() const;
  void ComponentsChanged() { typeMatches_.clear(); }
  struct TypeMatch {
    std::size_t type;
    std::uint64_t components;
  };

  Engine& engine_;
  std::string name_;
  Transform transform_{*this};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dontDestroyOnLoad_ = false;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable std::vector<TypeMatch> typeMatches_;
};

inline std::weak_ptr<LifeToken> Transform::Token() const { return owner_.Token(); }

}  // namespace eng
