// Components: behaviour attached to an object, called back by the engine.
//
// Callback order for one component: Awake (creation) -> OnEnable -> Start (before its first
// Update) -> FixedUpdate / Update / LateUpdate every frame -> OnDisable -> OnDestroy. The
// frame's phase order is in docs/ARCHITECTURE.md.
#pragma once
#include <bit>
#include <cstdint>
#include <type_traits>

#include "engine/lifetime.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace eng {

struct Collision;
struct Collision2D;
class Collider;
class Collider2D;

// Where a contact stands: it began in this physics step, continues, or ended.
enum class ContactPhase : std::uint8_t { Enter, Stay, Exit };
// A trigger contact is one where either collider is a trigger; it is reported apart.
enum class ContactKind : std::uint8_t { Collision, Trigger };

// One contact notice, as seen by one side. The other side comes from the world the contact is
// in: exactly one of the two records is set. For a trigger, the other collider is the record's
// collider. The records are valid during the call that hands them out.
struct Contact {
  ContactPhase phase = ContactPhase::Enter;
  ContactKind kind = ContactKind::Collision;
  const Collision* collision = nullptr;      // board-plane world
  const Collision2D* collision2D = nullptr;  // 2D world
};

class Component : public Lifetime {
 public:
  ~Component() override = default;

  Object& gameObject() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  Engine& engine() const { return object_->engine(); }
  const std::string& name() const { return object_->name(); }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy() && IsAlive(); }

  template <class T>
  T* GetComponent() const {
    return object_->GetComponent<T>();
  }

  // Start a routine owned by this component; it runs to its first wait right now.
  RoutineHandle StartRoutine(Routine routine);

  // --- engine callbacks ---
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  // Every contact notice of the colliders on this object, in either world (engine/physics.h
  // says which notices come and in which order).
  virtual void OnContact(const Contact&) {}

 private:
  friend class Engine;
  friend class Object;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledState_ = false;  // OnEnable delivered and OnDisable not yet
  bool started_ = false;
  bool startQueued_ = false;  // in the engine's list of starts due
  bool destroyCalled_ = false;
  unsigned long long order_ = 0;  // creation order, the order of per-frame callbacks
  std::uint8_t phases_ = 0xff;    // the per-frame callbacks it has (Phase bits); all when unknown

 public:
  // The per-frame callbacks a component type defines; the engine walks only those.
  enum Phase : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
  template <class T>
  static constexpr std::uint8_t PhasesOf();
};

namespace detail {
// Whether T (or a base between it and Component) defines its own fn; when the name cannot be
// taken (hidden, overloaded) it is assumed to.
#define ENG_DEFINES_CALLBACK(fn)                                                                         \
  template <class T>                                                                                     \
  constexpr bool Defines_##fn() {                                                                        \
    if constexpr (requires { &T::fn; }) return !std::is_same_v<decltype(&T::fn), void (Component::*)()>; \
    else return true;                                                                                    \
  }
ENG_DEFINES_CALLBACK(FixedUpdate)
ENG_DEFINES_CALLBACK(Update)
ENG_DEFINES_CALLBACK(LateUpdate)
#undef ENG_DEFINES_CALLBACK
}  // namespace detail

template <class T>
constexpr std::uint8_t Component::PhasesOf() {
  return static_cast<std::uint8_t>((detail::Defines_FixedUpdate<T>() ? kFixedUpdate : 0) |
                                   (detail::Defines_Update<T>() ? kUpdate : 0) |
                                   (detail::Defines_LateUpdate<T>() ? kLateUpdate : 0));
}

// --- Object's component templates (need the complete Component) ---

template <class T, class... A>
T* Object::AddComponent(A&&... args) {
  auto c = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = c.get();
  static_cast<Component*>(raw)->phases_ = Component::PhasesOf<T>();
  Attach(std::move(c));
  return raw;
}
namespace detail {
// A Component known to be a T: a plain cast when T derives from Component once and not
// virtually, a dynamic one otherwise (interfaces, virtual bases).
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (requires { static_cast<T*>(c); }) return static_cast<T*>(c);
  else return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T>
std::uint64_t Object::TypeMask() const {
  const std::size_t type = detail::TypeId<T>();
  for (const TypeMatch& m : typeMatches_)
    if (m.type == type) return m.components;
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < components_.size(); ++i)
    if (dynamic_cast<T*>(components_[i].get())) bits |= std::uint64_t{1} << i;
  typeMatches_.push_back({type, bits});
  return bits;
}
template <class T, class F>
bool Object::ForEachComponent(F&& f) const {
  if (components_.size() > kMatchedComponents) {  // past what a mask holds: the plain walk
    for (std::size_t i = 0; i < components_.size(); ++i)
      if (components_[i]->IsAlive())
        if (auto* t = dynamic_cast<T*>(components_[i].get()))
          if (f(t)) return true;
    return false;
  }
  // Components added by f go after the ones in the mask, so its indices stay good.
  for (std::uint64_t bits = TypeMask<T>(); bits; bits &= bits - 1) {
    Component* c = components_[static_cast<std::size_t>(std::countr_zero(bits))].get();
    if (c->IsAlive() && f(detail::ComponentAs<T>(c))) return true;
  }
  return false;
}
template <class T>
T* Object::GetComponent() const {
  T* found = nullptr;
  ForEachComponent<T>([&found](T* t) {
    found = t;
    return true;
  });
  return found;
}
template <class T>
std::vector<T*> Object::GetComponents() const {
  std::vector<T*> out;
  ForEachComponent<T>([&out](T* t) {
    out.push_back(t);
    return false;
  });
  return out;
}
template <class T>
T* Object::GetComponentInParent() const {
  for (const Object* o = this; o; o = o->parent_)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}
template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren<T>(out, includeInactive);
  return out;
}
template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  auto all = GetComponentsInChildren<T>(includeInactive);
  return all.empty() ? nullptr : all.front();
}
template <class T>
void Object::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  if (!IsAlive()) return;
  ForEachComponent<T>([&out](T* t) {
    out.push_back(t);
    return false;
  });
  for (auto* ch : children_) ch->CollectInChildren<T>(out, includeInactive);
}

}  // namespace eng
