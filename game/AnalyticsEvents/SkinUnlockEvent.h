// "skin_unlock": a colour pack was bought in the shop. An unset text travels as a null value.
#pragma once
#include <optional>
#include <string>

#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"

namespace ringmerge {

class SkinUnlockEvent : public Orvane::AnalyticsEvent, public Orvane::IAppMetricaEvent {
 public:
  const std::optional<std::string>& SkinType() const { return skinType; }
  void SetSkinType(std::optional<std::string> v) { skinType = std::move(v); }
  const std::optional<std::string>& SkinName() const { return skinName; }
  void SetSkinName(std::optional<std::string> v) { skinName = std::move(v); }
  const std::optional<std::string>& UnlockType() const { return unlockType; }
  void SetUnlockType(std::optional<std::string> v) { unlockType = std::move(v); }

  std::string GetEventName() const override { return "skin_unlock"; }
  // "skin_type", "skin_name", "unlock_type".
  Orvane::AnalyticsParameters GetEventParameters() const override;

 private:
  std::optional<std::string> skinType, skinName, unlockType;
};

}  // namespace ringmerge
