// The contract of a pooled copy: it remembers the template it was made from, which decides the
// pool it goes back to.
#pragma once
#include "engine/prefab.h"

namespace Orvane {

class IPoolable {
 public:
  virtual ~IPoolable() = default;
  // The template this copy was made from; null for an object the pools never handed out.
  virtual const eng::Prefab* OriginalTemplate() const = 0;
  virtual void SetOriginalTemplate(const eng::Prefab* original) = 0;
};

}  // namespace Orvane
