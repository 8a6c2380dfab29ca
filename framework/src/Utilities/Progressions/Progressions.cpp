/*
 * Turns an inline JSON object into the progression its type field names, and gives each kind its
 * short step text. A failure is recorded on the parent reader as well, and the caller receives
 * null.
 */
#include "framework/Utilities/Progressions/ArithmeticProgression.h"
#include "framework/Utilities/Progressions/GeometricProgression.h"
#include "framework/Utilities/Text/NumberText.h"

namespace Orvane {

std::string ArithmeticProgression::ProgressString() const { return NumberText::General(difference); }

std::string GeometricProgression::ProgressString() const {
  // A ratio of 1.15 reads as 15%, and 0.9 as -10%.
  const float percent = (ratio - 1.f) * 100.f;
  return NumberText::UpToTwoDecimals(percent) + "%";
}

namespace {
template <class P>
std::shared_ptr<BaseProgression> ReadAs(eng::AssetReader& r, bool price) {
  auto p = std::make_shared<P>();
  // An error recorded on the reader counts as a refusal even if Read returned true.
  if (!P::Read(r, *p, price) || !r.ok()) return nullptr;
  return p;
}
}  // namespace

std::shared_ptr<BaseProgression> BaseProgression::ReadInline(eng::AssetReader& parent, const char* field, bool price) {
  if (!parent.Has(field) || !parent.json().at(field).is_object()) {
    parent.Fail(field, "is missing or not a progression");
    return nullptr;
  }
  const auto& j = parent.json().at(field);
  auto r = parent.Child(j, field);
  // Checked first because get throws on a value that isn't a string; such a type ends in the error
  // below.
  const std::string type =
      j.contains("type") && j.at("type").is_string() ? j.at("type").get<std::string>() : std::string();
  std::shared_ptr<BaseProgression> p;
  if (type == ArithmeticProgression::kTypeName) p = ReadAs<ArithmeticProgression>(r, price);
  else if (type == GeometricProgression::kTypeName) p = ReadAs<GeometricProgression>(r, price);
  else r.Fail("type", "names no progression (ArithmeticProgression or GeometricProgression)");
  if (!p) parent.Fail(field, "is not a valid progression");
  return p;
}

}  // namespace Orvane
