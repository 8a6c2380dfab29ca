// Makes any copy poolable: a component that implements IPoolable and keeps a reference to one
// other component of its object, for copies that have no pooled class of their own.
#pragma once
#include <string>

#include "engine/component.h"
#include "engine/log.h"
#include "framework/Systems/PoolingSystem/IPoolable.h"

namespace Orvane {

class PoolableComponentContainer : public eng::Component, public IPoolable {
 public:
  eng::Ref<eng::Component> component;  // a component of the same object, set by the template

  const eng::Prefab* OriginalTemplate() const override { return originalTemplate; }
  void SetOriginalTemplate(const eng::Prefab* original) override { originalTemplate = original; }

  // The stored component as a T; null when none is stored, or (with an error line) when it is
  // not a T.
  template <class T>
  T* GetStoredComponent() const {
    eng::Component* c = component.get();
    if (!c) return nullptr;
    T* t = dynamic_cast<T*>(c);
    if (!t) eng::Log::Error("The component stored on '" + name() + "' is not of the requested type");
    return t;
  }

 private:
  const eng::Prefab* originalTemplate = nullptr;
};

}  // namespace Orvane
