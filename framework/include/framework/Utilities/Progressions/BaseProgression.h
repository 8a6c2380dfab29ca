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
  // price: a price's progression, whose numbers lie in [0, 2^31) (a ratio above 0), so that its
  // terms do not fall below 0.
  static std::shared_ptr<BaseProgression> ReadInline(eng::AssetReader& parent, const char* field, bool price = false);
};

// Price terms lie below 2^31: the largest float under it.
inline constexpr float kMaxPriceTerm = 2147483520.f;

}  // namespace Orvane
