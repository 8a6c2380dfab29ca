// The launch marker: a manager declares its launch initializer and the classes whose own
// initializers must run first.
//
//   class OfflineManager {
//    public:
//     static void Initialize();
//     static inline const Orvane::InvokeOnAppLaunch Launch{Orvane::Deps<PubSubManager>()};
//   };
#pragma once
#include <string>
#include <typeindex>
#include <vector>

namespace Orvane {

// Demangled class name without namespaces ("PubSubManagerBehaviour").
std::string ShortClassName(const std::type_index& type);
template <class T>
std::string ShortClassName() {
  return ShortClassName(std::type_index(typeid(T)));
}

// The dependency list of one launch initializer, in the order written.
struct InvokeOnAppLaunch {
  std::vector<std::type_index> Dependencies;
};

// Classes are identified by their pointer type, so a dependency may name a class that is only
// declared here.
template <class T>
std::type_index ClassId() {
  return std::type_index(typeid(T*));
}
template <class... T>
std::vector<std::type_index> Deps() {
  return {ClassId<T>()...};
}

// One entry of the launch registry.
struct LaunchInitializer {
  std::type_index owner;
  std::string shortName;
  void (*initialize)();
  std::vector<std::type_index> dependencies;

  bool DependsOn(const LaunchInitializer& other) const {
    for (auto& d : dependencies)
      if (d == other.owner) return true;
    return false;
  }
};

// Registry entry of class T: T::Initialize with the dependencies of T::Launch.
template <class T>
LaunchInitializer LaunchEntry() {
  return {ClassId<T>(), ShortClassName<T>(), &T::Initialize, T::Launch.Dependencies};
}

}  // namespace Orvane
