// Object pooling: for each template, a stack of inactive ready-made copies, so callers take a
// copy instead of creating one and give it back instead of destroying it.
//
// Templates are eng::Prefab objects, identified by address (the one Resources::LoadTemplate
// returns for a path). A copy is made from the template with its root inactive, so it runs no
// start-up code until the caller activates it; every copy handed out is inactive. Pools, their
// objects (children of "Pools", kept across scene loads) and idle copies live for the process.
// Copies handed out without a parent stay under their pool object while in use.
#pragma once
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefab.h"
#include "framework/OrvaneContext.h"
#include "framework/Systems/PoolingSystem/IPoolable.h"
#include "framework/Systems/PoolingSystem/Pool.h"
#include "framework/Systems/PoolingSystem/PoolingSettings.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class PoolingManager {
 public:
  static constexpr const char* PoolsParentName = "Pools";

  // Launch initializer: no pools, the persistent "Pools" object, then the pools of the settings
  // asset in list order (each copy must carry an IPoolable; an entry whose copies do not is
  // logged and left short).
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{};

  // Makes amount more idle copies of original (creating its pool), each carrying a T.
  template <class T>
  static void AddPool(const eng::Prefab* original, int amount) {
    CheckType<T>();
    Fill(original, amount, [](eng::Object& o) -> IPoolable* { return o.GetComponent<T>(); });
  }

  // An inactive copy of original: the last idle one returned, or a new one under the pool
  // object (creating the pool). Null (with an error line) when original is null or the copy has
  // no T.
  template <class T>
  static T* GetObject(const eng::Prefab* original) {
    return Typed<T>(original, Take(original, false, nullptr));
  }
  // The same, placed at a world position and rotation.
  template <class T>
  static T* GetObject(const eng::Prefab* original, eng::Vec3 position, eng::Quat rotation) {
    return Place(GetObject<T>(original), position, rotation);
  }
  // An idle copy moved under parent (keeping its world placement), or a new copy made under
  // parent; this form never creates a pool. A null parent means the scene root.
  template <class T>
  static T* GetObject(const eng::Prefab* original, eng::Transform* parent) {
    return Typed<T>(original, Take(original, true, parent));
  }
  template <class T>
  static T* GetObject(const eng::Prefab* original, eng::Transform* parent, eng::Vec3 position, eng::Quat rotation) {
    return Place(GetObject<T>(original, parent), position, rotation);
  }

  // Deactivates clone's object and pushes it onto the pool of its OriginalTemplate (creating the
  // pool), under the pool object. A copy without an IPoolable or without a template is refused
  // with an error line; a destroyed one, or one already idle, is ignored.
  static void ReturnObject(eng::Component* clone);

  static int GetPoolSize(const eng::Prefab* original);  // idle copies; 0 without a pool
  static bool HasPool(const eng::Prefab* original);
  // Destroys every idle copy; the pool and its object stay.
  static void DestroyPool(const eng::Prefab* original);
  // Destroys amount idle copies from the top of the stack (more than are idle: error line, and
  // all of them go).
  static void DestroyPool(const eng::Prefab* original, int amount);
  // Destroys the idle copies, the pool object with everything still under it (copies in use
  // included), and forgets the pool.
  static void RemovePool(const eng::Prefab* original);

  // The "Pools" object's transform; null before Initialize.
  static eng::Transform* PoolsParent();
  static const PoolingSettings* Settings() { return S().settings.get(); }

 private:
  struct Taken {
    eng::Object* object = nullptr;
    bool popped = false;  // came from the stack (else freshly made)
    bool pooled = false;  // popped, or made under the pool object
  };
  using FindPoolable = IPoolable* (*)(eng::Object&);

  template <class T>
  static constexpr void CheckType() {
    static_assert(std::is_base_of_v<eng::Component, T> && std::is_base_of_v<IPoolable, T>,
                  "pooled types are components that implement IPoolable");
  }
  template <class T>
  static T* Typed(const eng::Prefab* original, Taken taken) {
    CheckType<T>();
    if (!taken.object) return nullptr;
    T* t = taken.object->GetComponent<T>();
    if (!t) {
      eng::Log::Error("A pooled copy of '" + original->name + "' does not carry the requested component");
      Discard(original, taken);
      return nullptr;
    }
    t->SetOriginalTemplate(original);
    return t;
  }
  template <class T>
  static T* Place(T* t, eng::Vec3 position, eng::Quat rotation) {
    if (t) {
      t->transform().SetPosition(position);
      t->transform().SetRotation(rotation);
    }
    return t;
  }

  static Taken Take(const eng::Prefab* original, bool withParent, eng::Transform* parent);
  static void Discard(const eng::Prefab* original, Taken taken);
  static void Fill(const eng::Prefab* original, int amount, FindPoolable find);
  static Pool* FindPool(const eng::Prefab* original);
  static Pool& PoolOf(const eng::Prefab* original);  // creating it when missing
  static eng::Object* MakeCopy(const eng::Prefab& original, eng::Object* parent);
  static void Prune(Pool& pool);

  struct State {
    std::unordered_map<const eng::Prefab*, Pool> pools;
    eng::Ref<eng::Object> poolsParent;
    std::shared_ptr<PoolingSettings> settings;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
