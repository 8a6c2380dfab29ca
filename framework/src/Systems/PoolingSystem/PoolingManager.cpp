/*
 * Keeps idle copies of templates for reuse, in one stack per template, keyed by the template's
 * address. Initialize fills the pools listed in the settings; Take pops an idle copy or builds a
 * new one, and ReturnObject switches a copy off and pushes it back. The stacks hold idle copies
 * only, so an object in use is not listed. References can die with their objects, so FindPool
 * prunes them before handing out a pool.
 */
#include "framework/Systems/PoolingSystem/PoolingManager.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/resources.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

void PoolingManager::Initialize() {
  S().pools.clear();
  auto& e = eng::Engine::Current();
  eng::Object* parent = e.CreateObject(PoolsParentName);
  // Keeps the parent, and the pools beneath it, across scene changes.
  e.DontDestroyOnLoad(parent);
  S().poolsParent = parent;
  S().settings = eng::Resources::Load<PoolingSettings>(OrvaneResourcesPaths::PoolingSettings);
  if (!S().settings) return;  // the loader logged why
  for (const auto& entry : S().settings->PoolsSettings()) {
    if (!entry.Original()) continue;  // unregistered template, logged when the asset was read
    Fill(entry.Original(), entry.Amount(), [](eng::Object& o) -> IPoolable* { return o.GetComponent<IPoolable>(); });
  }
}

eng::Transform* PoolingManager::PoolsParent() {
  auto* o = S().poolsParent.get();
  return o ? &o->transform() : nullptr;
}

// Returns null when no pool exists and never creates one; PoolOf does that. Dead references are
// gone from the result, so its size counts live copies.
Pool* PoolingManager::FindPool(const eng::Prefab* original) {
  auto it = S().pools.find(original);
  if (it == S().pools.end()) return nullptr;
  Prune(it->second);
  return &it->second;
}

Pool& PoolingManager::PoolOf(const eng::Prefab* original) {
  if (auto* p = FindPool(original)) return *p;
  return S().pools.emplace(original, Pool(PoolsParent(), original->name)).first->second;
}

void PoolingManager::Prune(Pool& pool) {
  std::erase_if(pool.Objects(), [](const eng::Ref<eng::Object>& r) { return !r; });
}

// Changes a local copy of the template, so the registered one keeps its own startActive.
eng::Object* PoolingManager::MakeCopy(const eng::Prefab& original, eng::Object* parent) {
  eng::Prefab inactive = original;  // the copy is built switched off: no start-up code runs
  inactive.startActive = false;
  return eng::Engine::Current().Instantiate(inactive, parent);
}

void PoolingManager::Fill(const eng::Prefab* original, int amount, FindPoolable find) {
  if (!original) {
    eng::Log::Error("A pool was requested for a missing template");
    return;
  }
  // The pool is created even when amount is 0.
  Pool& pool = PoolOf(original);
  for (int i = 0; i < amount; ++i) {
    eng::Object* copy = MakeCopy(*original, pool.PoolObject());
    IPoolable* poolable = find(*copy);
    if (!poolable) {
      eng::Log::Error("Copies of '" + original->name + "' cannot be pooled: they carry no IPoolable component");
      // One copy without the component means the others would lack it too, so the filling stops
      // here.
      eng::Engine::Current().Destroy(copy);
      return;
    }
    // ReturnObject finds the way back to the pool through this pointer.
    poolable->SetOriginalTemplate(original);
    pool.Objects().push_back(copy);
  }
}

// Hands out the copy without switching it on. When withParent is set, a null parent means no
// parent; otherwise the copy stays under the pool's object.
PoolingManager::Taken PoolingManager::Take(const eng::Prefab* original, bool withParent, eng::Transform* parent) {
  if (!original) {
    eng::Log::Error("A pooled object was requested for a missing template");
    return {};
  }
  eng::Object* parentObject = parent ? &parent->gameObject() : nullptr;
  if (Pool* pool = FindPool(original); pool && !pool->Objects().empty()) {
    // Not null here, since FindPool has just pruned the dead references. Taking from the back
    // makes the last copy returned the first one reused.
    eng::Object* copy = pool->Objects().back().get();
    pool->Objects().pop_back();
    if (withParent) copy->SetParent(parentObject, true);
    return {copy, true, true};
  }
  if (withParent) return {MakeCopy(*original, parentObject), false, false};
  Pool& pool = PoolOf(original);
  return {MakeCopy(*original, pool.PoolObject()), false, true};
}

// Undoes a Take: a popped copy goes back to its stack, under the pool's object again if it was
// moved, while a newly built one is destroyed.
void PoolingManager::Discard(const eng::Prefab* original, Taken taken) {
  if (taken.popped) {
    Pool& pool = PoolOf(original);
    if (taken.object->parent() != pool.PoolObject()) taken.object->SetParent(pool.PoolObject(), true);
    pool.Objects().push_back(taken.object);
  } else {
    eng::Engine::Current().Destroy(taken.object);
  }
}

void PoolingManager::ReturnObject(eng::Component* clone) {
  if (!clone || !clone->IsAlive()) return;
  eng::Object& obj = clone->gameObject();
  // The given component may itself be the poolable one; if not, another on the same object will
  // do.
  IPoolable* poolable = dynamic_cast<IPoolable*>(clone);
  if (!poolable) poolable = obj.GetComponent<IPoolable>();
  if (!poolable) {
    eng::Log::Error("'" + obj.name() + "' cannot be returned to a pool: it carries no IPoolable component");
    return;
  }
  const eng::Prefab* original = poolable->OriginalTemplate();
  if (!original) {
    eng::Log::Error("'" + obj.name() + "' cannot be returned to a pool: it was not made from a pooled template");
    return;
  }
  Pool& pool = PoolOf(original);
  auto& stack = pool.Objects();
  // Returning a copy twice is ignored; a second entry would hand the same object to two users.
  if (std::any_of(stack.begin(), stack.end(), [&](const eng::Ref<eng::Object>& r) { return r.get() == &obj; })) return;
  // Switched off before the move, so the copy is already idle when it reaches the pool.
  obj.SetActive(false);
  obj.SetParent(pool.PoolObject(), true);
  stack.push_back(&obj);
}

int PoolingManager::GetPoolSize(const eng::Prefab* original) {
  Pool* pool = FindPool(original);
  return pool ? static_cast<int>(pool->Objects().size()) : 0;
}

bool PoolingManager::HasPool(const eng::Prefab* original) { return S().pools.count(original) > 0; }

// Destroys the idle copies but keeps the empty pool for later use; RemovePool drops the pool as
// well.
void PoolingManager::DestroyPool(const eng::Prefab* original) {
  Pool* pool = FindPool(original);
  if (!pool) return;
  for (auto& r : pool->Objects()) eng::Engine::Current().Destroy(r.get());
  pool->Objects().clear();
}

void PoolingManager::DestroyPool(const eng::Prefab* original, int amount) {
  Pool* pool = FindPool(original);
  if (!pool) return;
  auto& stack = pool->Objects();
  if (amount < 0 || amount > static_cast<int>(stack.size())) {
    eng::Log::Error("Cannot destroy " + std::to_string(amount) + " copies of '" + original->name +
                    "': " + std::to_string(stack.size()) + " are idle");
    // Asking for 5 with 3 idle logs the error and destroys 3; a negative amount destroys none.
    amount = std::clamp(amount, 0, static_cast<int>(stack.size()));
  }
  for (int i = 0; i < amount; ++i) {
    eng::Engine::Current().Destroy(stack.back().get());
    stack.pop_back();
  }
}

void PoolingManager::RemovePool(const eng::Prefab* original) {
  Pool* pool = FindPool(original);
  if (!pool) return;
  for (auto& r : pool->Objects()) eng::Engine::Current().Destroy(r.get());
  eng::Engine::Current().Destroy(pool->PoolObject());
  // Comes last because erasing the entry ends the life of the pool that the pointer refers to.
  S().pools.erase(original);
}

}  // namespace Orvane
