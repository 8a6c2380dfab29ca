// Typed publish/subscribe bus: handlers are keyed by the exact event type named at the call.
//
// Parameterized handlers of a type run before its parameterless ones. A type has an entry only
// while it has handlers. The waiting form (RegisterRoutineListener / PublishRoutineEvent) gives
// a routine handle that completes in a later frame once the event type has been released.
#pragma once
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "engine/component.h"
#include "engine/event.h"
#include "framework/OrvaneContext.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

// The bus's only event of this system: the debug console's level jump.
struct LevelSetEvent {
  int Level = 0;
};

// Runs the waiting routines of the bus; lives under the managers' holder.
class PubSubManagerBehaviour : public eng::Component {
 public:
  template <class T>
  eng::RoutineHandle RegisterListener() {
    ++events[typeid(T)];
    return StartRoutine(WaitForEventRoutine(typeid(T)));
  }
  template <class T>
  void PublishEvent() {
    auto it = events.find(typeid(T));
    if (it != events.end()) it->second = 0;
  }
  // Registrations since the last release of a type (tests and diagnostics).
  int Counter(std::type_index t) const {
    auto it = events.find(t);
    return it == events.end() ? 0 : it->second;
  }

 private:
  eng::Routine WaitForEventRoutine(std::type_index type);
  std::unordered_map<std::type_index, int> events;
};

class PubSubManager {
 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{};

  // Handler bound to a member operation; equality for removal is (object, operation).
  template <class T, class O>
  static void RegisterListener(O* obj, void (O::*action)(T)) {
    Parameterized<T>(true)->Add(obj, action);
  }
  template <class T, class O>
  static void UnregisterListener(O* obj, void (O::*action)(T)) {
    if (auto* ev = Parameterized<T>(false)) {
      ev->Remove(obj, action);
      if (ev->Count() == 0) ParameterizedSubscribers().erase(typeid(T));
    }
  }
  // Handler that is a free/static function.
  template <class T>
  static void RegisterListener(void (*action)(T)) {
    Parameterized<T>(true)->Add(action);
  }
  template <class T>
  static void UnregisterListener(void (*action)(T)) {
    if (auto* ev = Parameterized<T>(false)) {
      ev->Remove(action);
      if (ev->Count() == 0) ParameterizedSubscribers().erase(typeid(T));
    }
  }
  // Parameterless handlers.
  template <class T, class O>
  static void RegisterListener(O* obj, void (O::*action)()) {
    Parameterless(typeid(T), true)->Add(obj, action);
  }
  template <class T, class O>
  static void UnregisterListener(O* obj, void (O::*action)()) {
    if (auto* ev = Parameterless(typeid(T), false)) {
      ev->Remove(obj, action);
      if (ev->Count() == 0) NonParameterizedSubscribers().erase(typeid(T));
    }
  }
  template <class T>
  static void RegisterListenerNoArgs(void (*action)()) {
    Parameterless(typeid(T), true)->Add(action);
  }
  template <class T>
  static void UnregisterListenerNoArgs(void (*action)()) {
    if (auto* ev = Parameterless(typeid(T), false)) {
      ev->Remove(action);
      if (ev->Count() == 0) NonParameterizedSubscribers().erase(typeid(T));
    }
  }

  // Each list is held for the whole of its raise: a handler that unregisters the last handler of
  // the type (which drops the type's entry) leaves the list being raised intact.
  template <class T>
  static void Publish(T eventToPublish) {
    if (auto held = Held(ParameterizedSubscribers(), typeid(T)))
      static_cast<eng::Event<T>*>(held.get())->Raise(eventToPublish);
    if (auto held = Held(NonParameterizedSubscribers(), typeid(T))) static_cast<eng::Event<>*>(held.get())->Raise();
  }

  template <class T>
  static eng::RoutineHandle RegisterRoutineListener() {
    return S().routinesManager ? S().routinesManager->RegisterListener<T>() : eng::RoutineHandle{};
  }
  template <class T>
  static void PublishRoutineEvent() {
    if (S().routinesManager) S().routinesManager->PublishEvent<T>();
  }

  template <class T>
  static bool HasEntry() {
    return ParameterizedSubscribers().count(typeid(T)) > 0 || NonParameterizedSubscribers().count(typeid(T)) > 0;
  }

 private:
  using Holder = std::shared_ptr<void>;
  using Subscribers = std::unordered_map<std::type_index, Holder>;
  static Subscribers& ParameterizedSubscribers();
  static Subscribers& NonParameterizedSubscribers();
  static Holder Held(const Subscribers& m, std::type_index t) {
    auto it = m.find(t);
    return it == m.end() ? Holder{} : it->second;
  }

  template <class T>
  static eng::Event<T>* Parameterized(bool create) {
    auto& m = ParameterizedSubscribers();
    auto it = m.find(typeid(T));
    if (it == m.end()) {
      if (!create) return nullptr;
      it = m.emplace(typeid(T), std::make_shared<eng::Event<T>>()).first;
    }
    return static_cast<eng::Event<T>*>(it->second.get());
  }
  static eng::Event<>* Parameterless(std::type_index t, bool create) {
    auto& m = NonParameterizedSubscribers();
    auto it = m.find(t);
    if (it == m.end()) {
      if (!create) return nullptr;
      it = m.emplace(t, std::make_shared<eng::Event<>>()).first;
    }
    return static_cast<eng::Event<>*>(it->second.get());
  }

  struct State {
    eng::Ref<PubSubManagerBehaviour> routinesManager;
    Subscribers parameterized, nonParameterized;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
