// The idle copies of one template, waiting inactive under the pool's own object.
#pragma once
#include <string>
#include <vector>

#include "engine/object.h"

namespace Orvane {

class Pool {
 public:
  // Creates the pool's object, named `name`, under poolsParent (at the root when null).
  Pool(eng::Transform* poolsParent, const std::string& name);

  // The stack of idle copies; the back is the top (last returned, first taken). Entries read as
  // null once their copy has been destroyed from outside.
  std::vector<eng::Ref<eng::Object>>& Objects() { return objects; }
  const std::vector<eng::Ref<eng::Object>>& Objects() const { return objects; }
  // The pool object's transform; null once it is destroyed.
  eng::Transform* PoolParent() const;
  eng::Object* PoolObject() const { return poolObject.get(); }

 private:
  std::vector<eng::Ref<eng::Object>> objects;
  eng::Ref<eng::Object> poolObject;
};

}  // namespace Orvane
