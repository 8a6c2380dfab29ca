// The framework's bootstrap: debugging overlays, the persistent holder of the managers'
// behaviours, and the ordered run of every launch initializer.
#pragma once
#include <string>
#include <vector>

#include "engine/engine.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class OrvaneCore {
 public:
  static constexpr const char* ManagersBehavioursParentName = "Systems Managers Behaviours";

  // The registry of launch initializers in registration order; set by the program before launch.
  static void SetRegistry(std::vector<LaunchInitializer> registry);
  static const std::vector<LaunchInitializer>& Registry();

  // Runs once per launch, before the first scene's components are created.
  static void Initialize();
  static bool CreateDebuggingOverlays();  // false when a template is missing
  static void CreateManagersBehavioursHolder();
  static void InitializeManagers();

  // The ordering pass over a registry; returns the invocation order (errors are logged).
  static std::vector<LaunchInitializer> OrderInitializers(std::vector<LaunchInitializer> list);

  // The holder's transform; null before the bootstrap ran.
  static eng::Transform* behavioursHolder();

  // The object name for a behaviour class: a space before every capital that follows a letter,
  // digit or underscore ("PubSubManagerBehaviour" -> "Pub Sub Manager Behaviour").
  static std::string BehaviourObjectName(const std::string& shortClassName);

  // A new object under the holder carrying a new T; returns the component.
  template <class T>
  static T* InitializeManagerBehaviour() {
    auto& e = eng::Engine::Current();
    eng::Object* obj = e.CreateObject(BehaviourObjectName(ShortClassName<T>()));
    obj->SetParent(HolderObject(), true);
    return obj->AddComponent<T>();
  }
  // A copy of a template under the holder, renamed by the same rule; returns its T.
  template <class T>
  static T* InitializeManagerBehaviour(const eng::Prefab& managerBehaviour) {
    auto& e = eng::Engine::Current();
    eng::Object* obj = e.Instantiate(managerBehaviour, HolderObject());
    obj->SetName(BehaviourObjectName(ShortClassName<T>()));
    return obj->GetComponent<T>();
  }

 private:
  static eng::Object* HolderObject();
};

}  // namespace Orvane
