// A numeric progression: maps a term index (a level) to a number and describes its growth.
#pragma once
#include <memory>
#include <string>

#include "engine/resources.h"

namespace Orvane {

class BaseProgression {
 public:
  virtual ~BaseProgression() = default;
  virtual float Evaluate(int termIndex) const = 0;  // the value of term termIndex (0 = first)
  virtual std::string ProgressString() const = 0;   // the growth per term, as shown to the player

  // A progression written inline in another asset: {"type":"ArithmeticProgression",...} or
  // {"type":"GeometricProgression",...}. Null (with an error line naming the field) otherwise.
  // nonNegative: every term must be 0 or more (prices), so the numbers that make one are too.
  static std::shared_ptr<BaseProgression> ReadInline(eng::AssetReader& parent, const char* field,
                                                     bool nonNegative = false);
};

}  // namespace Orvane
