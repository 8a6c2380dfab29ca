/*
 * Packs a skin unlock's three optional strings into named analytics parameters, where an unset
 * string goes out as monostate, not as empty text.
 */
#include "game/AnalyticsEvents/SkinUnlockEvent.h"

namespace ringmerge {
namespace {
Orvane::AnalyticsValue Text(const std::optional<std::string>& s) {
  if (!s) return std::monostate{};
  return *s;
}
}  // namespace

Orvane::AnalyticsParameters SkinUnlockEvent::GetEventParameters() const {
  return {{"skin_type", Text(SkinType)}, {"skin_name", Text(SkinName)}, {"unlock_type", Text(UnlockType)}};
}

}  // namespace ringmerge
