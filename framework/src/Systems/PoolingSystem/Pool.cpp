/*
 * Gives a pool its own engine object, under poolsParent when one is given; PoolParent returns null
 * once that object is gone.
 */
#include "framework/Systems/PoolingSystem/Pool.h"

#include "engine/engine.h"

namespace Orvane {

Pool::Pool(eng::Transform* poolsParent, const std::string& name) {
  eng::Object* parent = poolsParent ? &poolsParent->gameObject() : nullptr;
  poolObject = eng::Engine::Current().CreateObject(name, parent);
}

eng::Transform* Pool::PoolParent() const {
  auto* o = poolObject.get();
  return o ? &o->transform() : nullptr;
}

}  // namespace Orvane
