/*
 * Owns the tree of objects and their components and drives them through construction, frames and
 * destruction. Creation is bracketed by a depth counter, and callbacks wait until the outermost
 * bracket closes. Each Step() runs pending starts, fixed steps, updates, routines, tweens and late
 * updates, in that order. Destroying only marks things dead; their memory goes in
 * FlushDestroyed(), at the end of the frame, on a scene load or with the engine. The phase lists
 * hold raw pointers, so freed components must leave them before their memory goes.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "engine/check.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace eng {

// ---------------------------------------------------------------------------------------------
// Engine
// ---------------------------------------------------------------------------------------------

namespace {
// Engines nest: each one remembers the engine that was current before it and restores it when
// destroyed, so they must be destroyed in the reverse order of their creation.
Engine* g_current = nullptr;
}

Engine::Engine() {
  previous_ = g_current;
  g_current = this;
}

Engine::~Engine() {
  // Tear everything down with the usual callbacks so that handlers leave the static notices.
  sceneLoadPending_ = false;
  for (auto* r : std::vector<Object*>(roots_)) MarkDestroyed(*r);
  // Objects go before the services because their callbacks and destructors may still use one;
  // AudioSource, for instance, unregisters from AudioSystem when destroyed.
  FlushDestroyed();
  tweens_.KillAll(false);
  routines_.Clear();
  services_.clear();
  g_current = previous_;
}

Engine& Engine::Current() {
  if (!g_current) Fail("no engine is running");
  return *g_current;
}
bool Engine::HasCurrent() { return g_current != nullptr; }

// objects_ owns the object; the returned pointer and the entries in roots_ and children_ only
// borrow it. No component callback runs from here.
Object* Engine::CreateObject(std::string name, Object* parent) {
  auto obj = std::unique_ptr<Object>(new Object(*this, std::move(name)));
  Object* raw = obj.get();
  objects_.push_back(std::move(obj));
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(raw);
  }
  return raw;
}

Object* Engine::Instantiate(const Prefab& prefab, Object* parent) {
  // Activate() returns at once until the matching EndConstruct(), so Awake and OnEnable see the
  // finished tree and not a half-built one.
  BeginConstruct();
  Object* root = CreateObject(prefab.name, parent);
  root->activeSelf_ = prefab.startActive;
  root->RefreshActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
  if (prefab.build) prefab.build(*root);
  EndConstruct(root);
  return root;
}

Object* Engine::Instantiate(const Prefab& prefab, Object* parent, Vec3 worldPos, Quat worldRot) {
  BeginConstruct();
  Object* root = CreateObject(prefab.name, parent);
  root->activeSelf_ = prefab.startActive;
  root->RefreshActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
  if (prefab.build) prefab.build(*root);
  // Placed after the build but before construction ends, so that Awake and OnEnable already see
  // the final position and rotation.
  root->transform().SetPosition(worldPos);
  root->transform().SetRotation(worldRot);
  EndConstruct(root);
  return root;
}

// With a root, only that tree is activated; with null, every live active root is, as after a scene
// build. Roots that outlived the load are walked again, but flags on each component keep Awake and
// OnEnable from repeating.
void Engine::EndConstruct(Object* root) {
  if (!Check(constructDepth_ > 0, "construction ended that never began")) return;
  if (--constructDepth_ > 0) return;
  if (root) {
    if (root->IsAlive() && root->activeInHierarchy_) Activate(*root);
  } else {
    for (auto* r : std::vector<Object*>(roots_))
      if (r->IsAlive() && r->activeInHierarchy_) Activate(*r);
  }
}

void Engine::Register(Component* c) {
  // The rising number records creation order, by which RunStarts() sorts. A component enters only
  // the phase lists its bits ask for.
  c->order_ = nextOrder_++;
  components_.push_back(c);
  if (c->phases_ & Component::kFixedUpdate) fixedUpdates_.push_back(c);
  if (c->phases_ & Component::kUpdate) updates_.push_back(c);
  if (c->phases_ & Component::kLateUpdate) lateUpdates_.push_back(c);
}

void Engine::Activate(Object& obj) {
  if (constructDepth_ > 0) return;  // the build's end activates the tree
  if (!obj.IsAlive() || !obj.activeInHierarchy_) return;
  // Walks by index and reads the size anew each time, because an Awake or OnEnable may add
  // components to this object; those are reached in the same loop.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (!c->IsAlive()) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    // Tested again after Awake, which may have destroyed or disabled the component or switched its
    // object off. enabledState_ records that OnEnable was given, and is set first so that a nested
    // activation can't give it twice.
    if (c->IsAlive() && c->enabled_ && obj.activeInHierarchy_ && !c->enabledState_) {
      c->enabledState_ = true;
      QueueStart(c);
      c->OnEnable();
    }
    if (!obj.activeInHierarchy_) return;  // a callback switched the object off again
  }
  // Works on a copy, as callbacks may change the child list; the parent test skips a child that
  // has moved elsewhere meanwhile.
  for (auto* ch : std::vector<Object*>(obj.children_))
    if (ch->parent_ == &obj && ch->activeInHierarchy_) Activate(*ch);
}

void Engine::Deactivate(Object& obj) {
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    // Only components that were given OnEnable get OnDisable, so the two stay paired.
    if (c->enabledState_) {
      c->enabledState_ = false;
      c->OnDisable();
    }
  }
  StopRoutinesOf(obj);
  // The caller must have updated activeInHierarchy_ below this object first, as only children that
  // are already inactive are followed.
  for (auto* ch : std::vector<Object*>(obj.children_))
    if (ch->parent_ == &obj && !ch->activeInHierarchy_) Deactivate(*ch);
}

void Engine::Destroy(Object* obj) {
  if (!obj || !obj->IsAlive()) return;
  MarkDestroyed(*obj);
}

// The whole subtree counts as dead at once, but only its top is queued, since FlushDestroyed()
// finds the rest through children_.
void Engine::MarkDestroyed(Object& obj) {
  Object::NoteStructureChange();
  std::function<void(Object&)> mark = [&](Object& o) {
    o.MarkDead();
    for (auto& c : o.components_) c->MarkDead();
    for (auto* ch : o.children_) mark(*ch);
  };
  mark(obj);
  pendingFree_.push_back(&obj);
}

void Engine::Destroy(Component* comp) {
  if (!comp || !comp->IsAlive()) return;
  comp->MarkDead();
  Object::NoteStructureChange();
  pendingFreeComponents_.push_back(comp);
}

// The mark goes on the topmost ancestor because a scene load looks only at roots; the whole tree
// around the object is kept with it.
void Engine::DontDestroyOnLoad(Object* obj) {
  if (!obj) return;
  while (obj->parent_) obj = obj->parent_;
  obj->dontDestroyOnLoad_ = true;
}

// Returns the first match in creation order, inactive objects included, and skips those waiting to
// be freed.
Object* Engine::Find(const std::string& name) const {
  for (auto& o : objects_)
    if (o->IsAlive() && o->name_ == name) return o.get();
  return nullptr;
}

// Runs once per component. OnDisable comes before OnDestroy, and a component that never had Awake
// gets no OnDestroy.
void Engine::Teardown(Component& c) {
  if (c.destroyCalled_) return;
  c.destroyCalled_ = true;
  if (c.enabledState_) {
    c.enabledState_ = false;
    c.OnDisable();
  }
  if (c.awoken_) c.OnDestroy();
}

void Engine::FlushDestroyed() {
  // Callbacks may destroy more things, so this repeats until both queues are empty. Each pass
  // first takes the queues over, which leaves them free to collect the next batch.
  while (!pendingFree_.empty() || !pendingFreeComponents_.empty()) {
    auto comps = std::move(pendingFreeComponents_);
    pendingFreeComponents_.clear();
    auto objs = std::move(pendingFree_);
    pendingFree_.clear();

    std::unordered_set<Component*> freedComps;
    for (Component* c : comps) {
      if (!c->object_->IsAlive()) continue;  // its object goes anyway
      StopRoutines(*c);
      Teardown(*c);
      freedComps.insert(c);
    }

    // Objects: callbacks children first, then the memory of each whole subtree.
    std::vector<Object*> subtree;
    std::function<void(Object&)> collect = [&](Object& o) {
      for (auto* ch : o.children_) collect(*ch);
      subtree.push_back(&o);
    };
    std::unordered_set<Object*> seen;
    std::vector<Object*> toFree;
    for (Object* o : objs) {
      // skip an object whose ancestor is in this batch (it goes with that subtree)
      bool underOther = false;
      // If child B is destroyed and then its parent A, both are queued. Only A may stay, as B
      // already belongs to its subtree and would otherwise be handled twice.
      for (Object* p = o->parent_; p; p = p->parent_)
        if (std::find(objs.begin(), objs.end(), p) != objs.end()) underOther = true;
      if (underOther || seen.count(o)) continue;
      seen.insert(o);
      toFree.push_back(o);
    }
    // All callbacks of the batch run before any of its memory is released, so a handler can still
    // reach other objects that are going.
    for (Object* o : toFree) {
      subtree.clear();
      collect(*o);
      for (Object* s : subtree) {
        StopRoutinesOf(*s);
        for (size_t i = 0; i < s->components_.size(); ++i) Teardown(*s->components_[i]);
      }
    }
    std::unordered_set<Object*> freedObjs;
    for (Object* o : toFree) {
      // Collected afresh, since the callbacks just run may have changed the tree.
      subtree.clear();
      collect(*o);
      for (Object* s : subtree) {
        for (auto* svc : serviceOrder_) svc->OnObjectFreed(*s);
        for (auto& c : s->components_) freedComps.insert(c.get());
        freedObjs.insert(s);
      }
      if (o->parent_) std::erase(o->parent_->children_, o);
      else std::erase(roots_, o);
    }
    if (freedComps.empty() && freedObjs.empty()) continue;
    // From here on the freed pointers are removed from every list before the owning pointers are
    // erased below; the objects go last because the component loop still reads object_.
    std::erase_if(components_, [&](Component* c) { return freedComps.count(c) > 0; });
    for (TypeList& list : typeLists_)
      std::erase_if(list.components, [&](const TypeEntry& e) { return freedComps.count(e.first) > 0; });
    for (auto* list : {&fixedUpdates_, &updates_, &lateUpdates_, &toStart_}) DropFreed(*list, freedComps);
    for (Component* c : comps) {
      if (freedObjs.count(c->object_)) continue;
      Object* owner = c->object_;
      std::erase_if(owner->components_, [&](const std::unique_ptr<Component>& u) { return u.get() == c; });
      owner->ComponentsChanged();
    }
    std::erase_if(objects_, [&](const std::unique_ptr<Object>& u) { return freedObjs.count(u.get()) > 0; });
  }
}

// Index 0 is the only scene. The load waits for the end of Step(), so the callback that asked for
// it can finish while its object still exists.
void Engine::LoadScene(int buildIndex) {
  if (buildIndex != 0) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " does not exist");
    return;
  }
  sceneLoadPending_ = true;
}

void Engine::LoadSceneNow() {
  sceneLoadPending_ = true;
  DoSceneLoad();
}

void Engine::DoSceneLoad() {
  sceneLoadPending_ = false;
  // The first load has nothing to unload, so objects created before it stay and no unload event is
  // raised.
  if (sceneLoads_ > 0) {
    onSceneUnloaded.Raise();
    for (auto* r : std::vector<Object*>(roots_))
      if (!r->dontDestroyOnLoad_ && r->IsAlive()) MarkDestroyed(*r);
    FlushDestroyed();
  }
  ++sceneLoads_;
  BeginConstruct();
  if (sceneBuilder_) sceneBuilder_(*this);
  EndConstruct(nullptr);
}

void Engine::DropFreed(std::vector<Component*>& list, const std::unordered_set<Component*>& freed) {
  // During a walk entries are set to null instead of erased, so that the indices of the running
  // loop still fit; the outermost walk removes the nulls when it ends.
  if (walking_ > 0) {
    for (auto& c : list)
      if (c && freed.count(c)) c = nullptr;
  } else {
    std::erase_if(list, [&](Component* c) { return !c || freed.count(c) > 0; });
  }
}

void Engine::RunPhase(std::vector<Component*>& list, void (Component::*callback)()) {
  ++walking_;
  const size_t n = list.size();  // components added meanwhile have not started
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // The state is read just before each call, so a component that an earlier callback destroyed
    // or disabled is skipped in this same phase.
    if (c && c->IsAlive() && c->started_ && c->enabled_ && c->object_->activeInHierarchy_) (c->*callback)();
  }
  if (--walking_ == 0) std::erase(list, nullptr);
}

void Engine::QueueStart(Component* c) {
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  toStart_.push_back(c);
}

void Engine::RunStarts() {
  if (toStart_.empty()) return;
  // The starts due start in creation order; components enabled by a Start are started in the
  // same pass, as they come.
  if (walking_ == 0) {
    // Sorting inside an outer walk would move entries under its index, so it is done only when no
    // walk is running.
    std::erase(toStart_, nullptr);
    std::sort(toStart_.begin(), toStart_.end(),
              [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  }
  ++walking_;
  // Entries that must wait are packed to the front. If only the second of three waits, it moves to
  // slot 0, keep becomes 1 and the list is cut to one entry. keep never passes i, so no unread
  // entry is overwritten.
  size_t keep = 0;
  for (size_t i = 0; i < toStart_.size(); ++i) {
    Component* c = toStart_[i];
    if (!c) continue;
    if (c->started_ || !c->IsAlive()) {  // done with it
      c->startQueued_ = false;
      continue;
    }
    if (!c->awoken_ || !c->enabled_ || !c->object_->activeInHierarchy_) {
      if (c->enabledState_) toStart_[keep++] = c;  // its object on its way in: a later frame starts it
      else c->startQueued_ = false;                // disabled again: queued when it is enabled
      continue;
    }
    c->startQueued_ = false;
    c->started_ = true;
    c->Start();
  }
  toStart_.resize(keep);
  if (--walking_ == 0) std::erase(toStart_, nullptr);
}

void Engine::Step(float unscaledDt) {
  if (!Check(g_current == this, "stepping an engine that is not the current one")) return;
  if (unscaledDt < 0) unscaledDt = 0;
  auto& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = unscaledDt;
  t.deltaTime = unscaledDt * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime += unscaledDt;
  const float frameDt = t.deltaTime;

  RunStarts();

  // The cap bounds the fixed steps after a long frame: with a maximum of 0.1 and a step of 0.02, a
  // frame of 1 s adds about 5 steps, not 50.
  fixedAccumulator_ += std::min(frameDt, t.maximumDeltaTime);
  // The small tolerance keeps rounding from delaying a step: 0.0199995 still runs a step of 0.02,
  // and the tiny negative rest is set to 0 after the loop. A fixed step of 0 or less runs none,
  // where it would otherwise loop forever.
  while (t.fixedDeltaTime > 0 && fixedAccumulator_ + 1e-6f >= t.fixedDeltaTime) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    t.inFixedStep = true;
    // Code run in a fixed step reads the step length as deltaTime; the frame's own value is put
    // back afterwards for Update and the routines.
    t.deltaTime = t.fixedDeltaTime;
    RunPhase(fixedUpdates_, &Component::FixedUpdate);
    for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->FixedStep(t.fixedDeltaTime);
    t.deltaTime = frameDt;
    t.inFixedStep = false;
  }
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

  RunPhase(updates_, &Component::Update);
  routines_.Run(time_.frameCount, time_.deltaTime, time_.unscaledDeltaTime);
  tweens_.Update(frameDt, unscaledDt);
  // Comes after updates, routines and tweens, so that LateUpdate sees what they moved this frame.
  RunPhase(lateUpdates_, &Component::LateUpdate);

  input_.EndFrame();
  FlushDestroyed();
  if (sceneLoadPending_) DoSceneLoad();
}

void Engine::SendApplicationPause(bool paused) {
  TapInput({InputRecord::Kind::Pause, {}, KeyCode::A, paused});
  applicationPaused_ = paused;
  // The paused state is already in force when the components hear of it.
  input_.SetPaused(paused);
  DeliverApplicationCallback(paused, [paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::SendApplicationFocus(bool focused) {
  TapInput({InputRecord::Kind::Focus, {}, KeyCode::A, focused});
  DeliverApplicationCallback(!focused, [focused](Component& c) { c.OnApplicationFocus(focused); });
}

// Going offline means being paused or losing focus. The count is fixed beforehand, so components
// added by a handler do not get this callback.
void Engine::DeliverApplicationCallback(bool goingOffline, const std::function<void(Component&)>& callback) {
  auto deliver = [this, &callback] {
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if (c->IsAlive() && c->awoken_ && c->enabled_ && c->object_->activeInHierarchy_) callback(*c);
    }
  };
  if (goingOffline && goOfflineScope_) {
    GoOfflineScope scope = goOfflineScope_;  // a handler may replace it meanwhile
    // The scope receives the delivery as a function and decides when it runs; if it never calls
    // it, no component is told.
    scope(deliver);
  } else {
    deliver();
  }
}

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
  return routines_.Start(owner, std::move(routine));
}
// Serves a component destroyed on its own; the object-wide form below serves deactivation and the
// freeing of whole subtrees.
void Engine::StopRoutines(const Component& owner) { routines_.StopOwnedBy(owner); }
void Engine::StopRoutinesOf(const Object& obj) { routines_.StopOf(obj); }

}  // namespace eng
