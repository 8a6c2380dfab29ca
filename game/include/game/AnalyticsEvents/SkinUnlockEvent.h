// "skin_unlock": a colour pack was bought in the shop.
#pragma once
#include <optional>
#include <string>

#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"

namespace ringmerge {

// Plain values set by the sender; an unset text travels as a null value under its key.
class SkinUnlockEvent : public Orvane::AnalyticsEvent, public Orvane::IAppMetricaEvent {
 public:
  std::optional<std::string> SkinType;    // "color_theme"
  std::optional<std::string> SkinName;    // the pack's name
  std::optional<std::string> UnlockType;  // "shop"

  std::string GetEventName() const override { return "skin_unlock"; }
  // "skin_type", "skin_name", "unlock_type".
  Orvane::AnalyticsParameters GetEventParameters() const override;
};

}  // namespace ringmerge
