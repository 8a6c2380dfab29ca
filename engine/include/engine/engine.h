// The engine: owns every object and component, runs frames, keeps time, input, routines,
// tweens, per-engine services (physics, canvas, ...), and the loading of the game scene.
//
// One Engine is current at a time (Engine::Current()); the static facades (Time, Scene,
// Application) reach it. Tests make their own engine; the game makes one per process.
#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/prefab.h"
#include "engine/routine.h"
#include "engine/routine_scheduler.h"
#include "engine/tween.h"

namespace eng {

// Time of the current frame. Scaled values stand still while timeScale is 0.
struct TimeState {
  float deltaTime = 0;  // scaled duration of this frame (fixed step inside FixedUpdate)
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  double time = 0;  // scaled seconds since launch
  double unscaledTime = 0;
  long long frameCount = 0;
  float maximumDeltaTime = 0.3333f;  // longest frame fed to the fixed-step accumulator
  bool inFixedStep = false;
};

// A per-engine service created on first use (physics worlds, the UI canvas registry, ...).
class EngineService {
 public:
  virtual ~EngineService() = default;
  virtual void FixedStep(float /*dt*/) {}         // after every FixedUpdate round
  virtual void OnObjectFreed(Object& /*obj*/) {}  // just before an object's memory goes
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();  // the current engine; a programming error when there is none
  static bool HasCurrent();

  // --- objects ---
  Object* CreateObject(std::string name, Object* parent = nullptr);
  Object* Instantiate(const Prefab& prefab, Object* parent = nullptr);
  Object* Instantiate(const Prefab& prefab, Object* parent, Vec3 worldPos, Quat worldRot);
  void Destroy(Object* obj);  // marks now, frees at the end of the frame
  void Destroy(Component* comp);
  void DontDestroyOnLoad(Object* obj);
  const std::vector<Object*>& roots() const { return roots_; }
  template <class T>
  T* FindObjectOfType() const {  // first active one, in creation order
    for (auto [c, t] : ComponentsOfType<T>())
      if (c->IsAlive() && c->object_->activeInHierarchy()) return static_cast<T*>(t);
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto [c, t] : ComponentsOfType<T>())
      if (c->IsAlive() && c->object_->activeInHierarchy()) out.push_back(static_cast<T*>(t));
    return out;
  }
  Object* Find(const std::string& name) const;  // any live object by name (active or not)
  size_t ObjectCount() const { return objects_.size(); }

  // --- scenes ---
  // The recipe of the game scene (build index 0).
  void SetSceneBuilder(std::function<void(Engine&)> builder) { sceneBuilder_ = std::move(builder); }
  void LoadScene(int buildIndex);  // after the current frame
  void LoadSceneNow();             // builds scene 0 now (used once at launch)
  Event<> onSceneUnloaded;         // raised before the scene's objects are destroyed

  // --- frames ---
  void Step(float unscaledDt);  // one whole frame
  TimeState& time() { return time_; }
  InputState& input() { return input_; }
  TweenManager& tweenManager() { return tweens_; }

  // --- application ---
  // A paused application takes no input (InputState drops it, Button::Click refuses) until it
  // is resumed; whoever steps the engine steps it no more meanwhile (GameApp::Frame).
  void SendApplicationPause(bool paused);
  bool applicationPaused() const { return applicationPaused_; }
  // What a go-offline notice (OnApplicationPause(true) or OnApplicationFocus(false)) runs
  // inside: the game wraps it in one save transaction, so everything written for it lands
  // together. Unset: delivered as it is.
  using GoOfflineScope = std::function<void(const std::function<void()>& deliver)>;
  void SetGoOfflineScope(GoOfflineScope scope) { goOfflineScope_ = std::move(scope); }
  void SendApplicationFocus(bool focused);
  void Quit() { quitRequested_ = true; }  // the program's own quit: leave at once
  bool quitRequested() const { return quitRequested_; }

  // --- routines ---
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutines(const Component& owner);
  void StopRoutinesOf(const Object& obj);  // every routine owned by obj's components

  // --- services ---
  template <class T>
  T& Service() {
    auto it = services_.find(typeid(T));
    if (it == services_.end()) {
      auto s = std::make_unique<T>(*this);
      T* raw = s.get();
      services_.emplace(typeid(T), std::move(s));
      serviceOrder_.push_back(raw);
      return *raw;
    }
    return static_cast<T&>(*it->second);
  }

  // Scope in which components added to a tree do not get their creation callbacks until the
  // outermost scope closes (template and scene builds).
  void BeginConstruct() { ++constructDepth_; }
  void EndConstruct(Object* root);

 private:
  friend class Object;
  friend class Component;
  void Register(Component* c);
  void QueueStart(Component* c);  // c's OnEnable came: its Start is due, if it has not had one
  void Activate(Object& obj);     // creation/enable callbacks for a tree that became active
  void Deactivate(Object& obj);   // disable callbacks and routine stops for a tree that became inactive
  void MarkDestroyed(Object& obj);
  void FlushDestroyed();
  void Teardown(Component& c);  // disable and destroy callbacks, once
  void RunStarts();
  void RunPhase(std::vector<Component*>& list, void (Component::*callback)());
  void DropFreed(std::vector<Component*>& list, const std::unordered_set<Component*>& freed);
  void DoSceneLoad();
  // Calls callback on every active, enabled, awoken component; a go-offline one inside the scope.
  void DeliverApplicationCallback(bool goingOffline, const std::function<void(Component&)>& callback);

  // Every component that is a T, with its T* (as void*), in creation order. A list looks with
  // dynamic_cast only at the components created since it was last read (components_ is in
  // creation order); freed components leave every list as they are freed.
  using TypeEntry = std::pair<Component*, void*>;
  struct TypeList {
    unsigned long long checkedBelow = 0;  // every component with a lower order_ was looked at
    std::vector<TypeEntry> components;
  };
  template <class T>
  const std::vector<TypeEntry>& ComponentsOfType() const;
  mutable std::vector<TypeList> typeLists_;

  TimeState time_;
  InputState input_;
  TweenManager tweens_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Object*> roots_;
  std::vector<Component*> components_;  // creation order
  // The components with each per-frame callback, in creation order; and those enabled but not
  // started yet, in the order they were enabled (the start pass sorts them; a component created
  // or kept inactive or disabled waits outside the list until it is enabled). Entries freed
  // while a list is walked are nulled, and the list compacted afterwards.
  std::vector<Component*> fixedUpdates_, updates_, lateUpdates_, toStart_;
  int walking_ = 0;
  std::vector<Object*> pendingFree_;
  std::vector<Component*> pendingFreeComponents_;
  RoutineScheduler routines_;
  std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services_;
  std::vector<EngineService*> serviceOrder_;
  std::function<void(Engine&)> sceneBuilder_;
  GoOfflineScope goOfflineScope_;
  float fixedAccumulator_ = 0;
  unsigned long long nextOrder_ = 0;
  int constructDepth_ = 0;
  bool sceneLoadPending_ = false;
  int sceneLoads_ = 0;
  bool quitRequested_ = false;
  bool applicationPaused_ = false;
  Engine* previous_ = nullptr;
};

template <class T>
const std::vector<Engine::TypeEntry>& Engine::ComponentsOfType() const {
  const std::size_t slot = detail::TypeId<T>();
  if (typeLists_.size() <= slot) typeLists_.resize(slot + 1);
  TypeList& list = typeLists_[slot];
  if (list.checkedBelow != nextOrder_) {
    auto from = std::partition_point(components_.begin(), components_.end(),
                                     [&list](const Component* c) { return c->order_ < list.checkedBelow; });
    for (auto it = from; it != components_.end(); ++it)
      if (auto* t = dynamic_cast<T*>(*it)) list.components.emplace_back(*it, static_cast<void*>(t));
    list.checkedBelow = nextOrder_;
  }
  return list.components;
}

// Static facades over the current engine, in the original engine's vocabulary.
namespace Time {
inline float deltaTime() { return Engine::Current().time().deltaTime; }
inline float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
inline float fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
inline float timeScale() { return Engine::Current().time().timeScale; }
inline void SetTimeScale(float s) { Engine::Current().time().timeScale = s; }
inline float time() { return static_cast<float>(Engine::Current().time().time); }
inline float unscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime); }
inline long long frameCount() { return Engine::Current().time().frameCount; }
}  // namespace Time

inline InputState& Input() { return Engine::Current().input(); }
inline void Destroy(Object* o) { Engine::Current().Destroy(o); }
inline void Destroy(Component* c) { Engine::Current().Destroy(c); }
inline Object* Instantiate(const Prefab& p, Object* parent = nullptr) {
  return Engine::Current().Instantiate(p, parent);
}
inline Object* Instantiate(const Prefab& p, Object* parent, Vec3 pos, Quat rot) {
  return Engine::Current().Instantiate(p, parent, pos, rot);
}
inline Object* NewObject(std::string name, Object* parent = nullptr) {
  return Engine::Current().CreateObject(std::move(name), parent);
}

}  // namespace eng
